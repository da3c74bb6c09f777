#include "paradox/internal/ParadoxFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/DataError.h"
#include "paradox/internal/ParadoxWriteSeam.h"
#include "paradox/internal/TableFamily.h"

namespace eleve {

namespace {
std::string SystemText() { return std::strerror(errno); }
}  // namespace

void ReadFileAt(int fd, int64_t offset, void* buffer, size_t size, const std::string& path) {
  auto* target = static_cast<char*>(buffer);
  while (size > 0) {
    const ssize_t got = pread(fd, target, size, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw DataError("Cannot read the table " + path + ": " + SystemText());
    if (got == 0) throw DataError("The table " + path + " is damaged: it ends too early");
    target += got;
    size -= static_cast<size_t>(got);
    offset += got;
  }
}

ParadoxFile::ParadoxFile(const std::string& path, Mode mode) : path_(path) {
  fd_ = open(path.c_str(), (mode == Mode::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  if (fd_ < 0) throw DataError("Cannot open the table " + path + ": " + SystemText());
  struct stat info {};
  if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd_);
    fd_ = -1;
    throw DataError("The table " + path + " is not a file");
  }
}

ParadoxFile::~ParadoxFile() {
  if (fd_ >= 0) close(fd_);
}

int64_t ParadoxFile::Size() const {
  struct stat info {};
  if (fstat(fd_, &info) != 0) throw DataError("Cannot read the table " + path_ + ": " + SystemText());
  return info.st_size;
}

void ParadoxFile::ReadAt(int64_t offset, void* buffer, size_t size) const {
  ReadFileAt(fd_, offset, buffer, size, path_);
}

std::string ParadoxFile::ReadAll() const {
  std::string bytes(static_cast<size_t>(Size()), '\0');
  ReadAt(0, bytes.data(), bytes.size());
  return bytes;
}

void ParadoxFile::WriteAt(int64_t offset, const void* buffer, size_t size) {
#ifdef ELEVE_WRITE_SEAM
  if (auto* seam = ParadoxWriteSeam::Installed()) seam->BeforeWrite(path_, offset, buffer, size);
#endif
  const auto* source = static_cast<const char*>(buffer);
  while (size > 0) {
    const ssize_t put = pwrite(fd_, source, size, offset);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) throw DataError("Cannot write the table " + path_ + ": " + SystemText());
    source += put;
    size -= static_cast<size_t>(put);
    offset += put;
  }
}

void ParadoxFile::Truncate(int64_t size) {
#ifdef ELEVE_WRITE_SEAM
  if (auto* seam = ParadoxWriteSeam::Installed()) seam->BeforeTruncate(path_, size);
#endif
  if (ftruncate(fd_, size) != 0) throw DataError("Cannot write the table " + path_ + ": " + SystemText());
}

void ParadoxFile::Flush() {
  while (fdatasync(fd_) != 0) {
    if (errno == EINTR) continue;
    throw DataError("Cannot write the table " + path_ + ": " + SystemText());
  }
#ifdef ELEVE_WRITE_SEAM
  if (auto* seam = ParadoxWriteSeam::Installed()) seam->AfterFlush(path_);
#endif
}

void FlushTableFamily(const std::string& tablePath) {
  // A descriptor opened for reading flushes the writes made through any other.
  for (const auto& member : TableFamily(tablePath)) {
    std::error_code error;
    if (std::filesystem::is_regular_file(member, error)) ParadoxFile(member.string(), ParadoxFile::Mode::Read).Flush();
  }
}

bool ParadoxFile::TryLock() {
  while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return false;
    throw DataError("Cannot lock the table " + path_ + ": " + SystemText());
  }
  return true;
}

}  // namespace eleve
