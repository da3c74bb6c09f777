/*
 * Wraps one POSIX descriptor, where -1 means closed, and does positioned reads and writes,
 * flushing and whole-file locking through it. Open and Create first close whatever was held.
 * Failing system calls mostly leave their reason in error_, which success doesn't clear, so it
 * counts only right after a failure.
 */
#include "platform/File.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace eleve::platform {

File::~File() { Close(); }

// The source is left at -1, so its destructor closes nothing.
File::File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)), error_(std::move(other.error_)) {}

File& File::operator=(File&& other) noexcept {
  // Without this test a self-move would close its own file.
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    error_ = std::move(other.error_);
  }
  return *this;
}

// Must run before another call can change errno; the constant false lets callers write "ok ||
// Fail()".
bool File::Fail() const {
  error_ = std::strerror(errno);
  return false;
}

bool File::Open(const std::string& path, Mode mode, bool* notRegular) {
  Close();
  if (notRegular != nullptr) *notRegular = false;
  fd_ = ::open(path.c_str(), (mode == Mode::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  if (fd_ < 0) return Fail();
  struct stat info {};
  // Asks the open descriptor, not the path, so the file checked is the file used.
  if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    Close();
    if (notRegular != nullptr) *notRegular = true;
    error_ = "not a regular file";
    return false;
  }
  return true;
}

bool File::Create(const std::string& path) {
  Close();
  // O_EXCL refuses a name that exists, even a dangling link.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  return fd_ >= 0 || Fail();
}

bool File::IsOpen() const { return fd_ >= 0; }

void File::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// pread may return less than asked: of 100 bytes, a first 60 leaves 40 to read at offset + 60.
bool File::ReadAt(int64_t offset, void* buffer, size_t size, bool* endedEarly) const {
  if (endedEarly != nullptr) *endedEarly = false;
  auto* target = static_cast<char*>(buffer);
  while (size > 0) {
    const ssize_t got = pread(fd_, target, size, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Fail();
    if (got == 0) {
      if (endedEarly != nullptr) *endedEarly = true;
      error_ = "the file ends too early";
      return false;
    }
    target += got;
    size -= static_cast<size_t>(got);
    offset += got;
  }
  return true;
}

bool File::WriteAt(int64_t offset, const void* buffer, size_t size) {
  const auto* source = static_cast<const char*>(buffer);
  while (size > 0) {
    const ssize_t put = pwrite(fd_, source, size, offset);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return Fail();
    if (put == 0) {
      error_ = "nothing was written";
      return false;
    }
    source += put;
    size -= static_cast<size_t>(put);
    offset += put;
  }
  return true;
}

bool File::Truncate(int64_t size) { return ftruncate(fd_, size) == 0 || Fail(); }

int64_t File::Size() const {
  struct stat info {};
  if (fstat(fd_, &info) != 0) {
    Fail();
    return -1;
  }
  return info.st_size;
}

bool File::Flush() {
  while (fdatasync(fd_) != 0) {
    if (errno != EINTR) return Fail();
  }
  return true;
}

// The lock belongs to this opening of the file, so a second open in the same process is refused
// too.
bool File::TryLock(bool* heldElsewhere) {
  *heldElsewhere = false;
  while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) {
      *heldElsewhere = true;
      return false;
    }
    return Fail();
  }
  return true;
}

// Device and inode together identify a file; they differ once another file was renamed over the
// path.
bool File::StillAt(const std::string& path) const {
  struct stat open {}, named {};
  if (fstat(fd_, &open) != 0 || stat(path.c_str(), &named) != 0) return false;
  return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

}  // namespace eleve::platform
