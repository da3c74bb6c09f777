#include "platform/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

bool RenameOver(const std::string& from, const std::string& to, std::string& error) {
  if (std::rename(from.c_str(), to.c_str()) != 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

bool RemoveFile(const std::string& path, std::string& error) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  error = std::strerror(errno);
  return false;
}

bool CopyOwnerAndMode(const std::string& from, const std::string& to, std::string& error) {
  struct stat info {};
  if (stat(from.c_str(), &info) != 0 || chmod(to.c_str(), info.st_mode & 07777) != 0) {
    error = std::strerror(errno);
    return false;
  }
  // Only the superuser gives a file away; a user may still give it a group
  // of theirs. Neither is a failure when refused: the file stays the user's.
  [[maybe_unused]] const bool given =
      chown(to.c_str(), info.st_uid, info.st_gid) == 0 || chown(to.c_str(), static_cast<uid_t>(-1), info.st_gid) == 0;
  // chown may clear the set-id bits: the permissions once more.
  if (chmod(to.c_str(), info.st_mode & 07777) != 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace eleve::platform
