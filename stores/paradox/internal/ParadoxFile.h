#pragma once
// An open table file (the platform's file) closed with its object, with the
// positioned reads and writes the table engine uses, the flush that puts them
// on the disk, and the OS lock that keeps two of our runs from writing one
// table at once. Every write and truncate of the engine goes through here.

#include <cstdint>
#include <string>

#include "platform/File.h"

namespace eleve {

class ParadoxFile {
 public:
  enum class Mode { Read, ReadWrite };

  // DataError naming the path when the file cannot be opened.
  ParadoxFile(const std::string& path, Mode mode);
  ParadoxFile(const ParadoxFile&) = delete;
  ParadoxFile& operator=(const ParadoxFile&) = delete;

  const std::string& Path() const { return path_; }
  int64_t Size() const;

  // Exactly size bytes at offset, else DataError.
  void ReadAt(int64_t offset, void* buffer, size_t size) const;
  // Every byte of the file, else DataError.
  std::string ReadAll() const;
  // Plain write of every byte, else DataError.
  void WriteAt(int64_t offset, const void* buffer, size_t size);
  void Truncate(int64_t size);
  // The file's data and size on the disk (fdatasync), else DataError.
  void Flush();

  // Takes the exclusive lock of our runs without waiting; false when another
  // run (of this or another process) holds it. Released when the file closes.
  bool TryLock();

 private:
  std::string path_;
  platform::File file_;
};

// Flushes every file of the table's family (the table, its index and
// validity files), so that what was written survives a power cut.
void FlushTableFamily(const std::string& tablePath);

}  // namespace eleve
