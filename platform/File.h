#pragma once
// An open file of the system, closed with its object: positioned reads and
// writes, size, truncation, a flush to the disk and an exclusive lock that
// other processes see. Paths are UTF-8. Failures come back as false with the
// system's own words in ErrorText(); callers add what the user is told.

#include <cstddef>
#include <cstdint>
#include <string>

namespace eleve::platform {

class File {
 public:
  enum class Mode { Read, ReadWrite };

  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens an existing regular file; false (and ErrorText) when it cannot, or
  // when the path names no regular file (notRegular then says so).
  bool Open(const std::string& path, Mode mode, bool* notRegular = nullptr);
  // Makes a new file at path, open for reading and writing; false when a
  // file of that name exists already or none can be made there.
  bool Create(const std::string& path);
  bool IsOpen() const;
  void Close();

  // Exactly size bytes at offset; `*endedEarly` tells a file that is shorter.
  bool ReadAt(int64_t offset, void* buffer, size_t size, bool* endedEarly = nullptr) const;
  // Every byte at offset.
  bool WriteAt(int64_t offset, const void* buffer, size_t size);
  bool Truncate(int64_t size);
  // The file's size, or -1.
  int64_t Size() const;
  // The file's data and size on the disk.
  bool Flush();
  // The exclusive lock without waiting: true when taken; false with
  // `*heldElsewhere` when another open file of any process holds it.
  // Released when the file closes.
  bool TryLock(bool* heldElsewhere);
  // True when path still names this open file: false once another file was
  // put in its place (or it was removed) since it was opened.
  bool StillAt(const std::string& path) const;

  // The system's text for the last failure of this object.
  const std::string& ErrorText() const { return error_; }

 private:
  bool Fail() const;  // records the system's last error; returns false
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
  mutable std::string error_;
};

}  // namespace eleve::platform
