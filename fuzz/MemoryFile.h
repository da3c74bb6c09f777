#pragma once
// Bytes held in an anonymous in-memory file, reachable through a path of its
// own while the object lives, so readers that open tables by path read them.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace eleve {

class MemoryFile {
 public:
  MemoryFile(const uint8_t* data, size_t size) {
    fd_ = memfd_create("paradox-bytes", MFD_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error("cannot make an in-memory file");
    for (size_t done = 0; done < size;) {
      const ssize_t put = write(fd_, data + done, size - done);
      if (put <= 0) {
        close(fd_);
        throw std::runtime_error("cannot fill the in-memory file");
      }
      done += static_cast<size_t>(put);
    }
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  ~MemoryFile() { close(fd_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  const std::string& Path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace eleve
