#include "platform/FileSystem.h"

#include <windows.h>

#include <random>

#include "platform/windows/WideText.h"

namespace eleve::platform {

std::filesystem::path PathFromUtf8(const std::string& utf8) { return std::filesystem::path(WideFromUtf8(utf8)); }

std::string Utf8FromPath(const std::filesystem::path& path) { return Utf8FromWide(path.wstring()); }

bool IsRegularFile(const std::string& path) {
  if (path.empty()) return false;
  const DWORD attributes = GetFileAttributesW(WideFromUtf8(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The user's temporary folder is the user's own (its access list lets no
// other user in), so a new folder inside it is private without more ado.
std::string MakePrivateTempFolder(const std::string& prefix, std::string& error) {
  wchar_t temp[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  if (length == 0 || length > MAX_PATH) {
    error = SystemErrorText(GetLastError());
    return {};
  }
  std::random_device seed;
  std::mt19937 random(seed() ^ GetCurrentProcessId() ^ GetTickCount());
  const char* const digits = "0123456789abcdefghijklmnopqrstuvwxyz";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix;
    for (int i = 0; i < 6; ++i) name += digits[random() % 36];
    const std::wstring folder = std::wstring(temp, length) + WideFromUtf8(name);
    if (CreateDirectoryW(folder.c_str(), nullptr)) return Utf8FromWide(folder);
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
      error = SystemErrorText(GetLastError());
      return {};
    }
  }
  error = "no free folder name";
  return {};
}

bool IsOwnPrivateFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WideFromUtf8(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

bool FlushFile(const std::string& path, std::string& error) {
  // FlushFileBuffers needs a handle that may write.
  HANDLE h = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error = SystemErrorText(GetLastError());
    return false;
  }
  const bool flushed = FlushFileBuffers(h) != 0;
  if (!flushed) error = SystemErrorText(GetLastError());
  CloseHandle(h);
  return flushed;
}

// NTFS journals a folder's entries itself; renames ask for write-through.
bool FlushFolder(const std::string&) { return true; }

bool RenameOver(const std::string& from, const std::string& to, std::string& error) {
  if (MoveFileExW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  error = SystemErrorText(GetLastError());
  return false;
}

bool RemoveFile(const std::string& path, std::string& error) {
  if (DeleteFileW(WideFromUtf8(path).c_str())) return true;
  const DWORD code = GetLastError();
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return true;
  error = SystemErrorText(code);
  return false;
}

// A new file takes the access list its folder hands down, as the old file
// did when it was made there: nothing to copy.
bool CopyOwnerAndMode(const std::string&, const std::string&, std::string&) { return true; }

}  // namespace eleve::platform
