#include "platform/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace eleve::platform {

std::filesystem::path PathFromUtf8(const std::string& utf8) { return std::filesystem::path(utf8); }

std::string Utf8FromPath(const std::filesystem::path& path) { return path.string(); }

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string MakePrivateTempFolder(const std::string& prefix, std::string& error) {
  std::error_code failure;
  std::string pattern = (std::filesystem::temp_directory_path(failure) / (prefix + "XXXXXX")).string();
  if (failure) {
    error = failure.message();
    return {};
  }
  if (mkdtemp(pattern.data()) == nullptr) {  // made 0700: this user's only
    error = std::strerror(errno);
    return {};
  }
  return pattern;
}

bool IsOwnPrivateFolder(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool FlushFile(const std::string& path, std::string& error) {
  // A descriptor opened for reading flushes the writes made through any other.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  int result;
  while ((result = fdatasync(fd)) != 0 && errno == EINTR) {
  }
  if (result != 0) error = std::strerror(errno);
  ::close(fd);
  return result == 0;
}

bool FlushFolder(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int result;
  while ((result = fsync(fd)) != 0 && errno == EINTR) {
  }
  ::close(fd);
  return result == 0;
}

}  // namespace eleve::platform
