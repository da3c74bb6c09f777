/*
 * Finds the per-user copy that Windows file virtualisation may have made of a file. The
 * one-argument form looks up the local application data folder and hands it to the other, which
 * appends the path without its drive and answers only if a file is there; otherwise the result is
 * empty.
 */
#include "platform/VirtualStore.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <memory>

#include "platform/windows/WideText.h"

namespace eleve::platform {

namespace {

// The full path of a file, without the drive: "C:\Program Files\a\ELEVE.DB"
// gives "Program Files\a\ELEVE.DB". Empty for a path with no drive letter
// (a share), which Windows never virtualises.
std::wstring WithoutDrive(const std::string& path) {
  const std::wstring given = WideFromUtf8(path);
  // With no buffer, the length returned includes the closing null; the second call returns it
  // without, so the resize trims the string.
  const DWORD length = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
  if (length == 0) return {};
  std::wstring full(length, L'\0');
  full.resize(GetFullPathNameW(given.c_str(), length, full.data(), nullptr));
  // A bare root such as "C:\" has three characters and is refused: no file name follows it.
  if (full.size() < 4 || full[1] != L':' || full[2] != L'\\') return {};
  return full.substr(3);
}

}  // namespace

std::string VirtualStoreCopy(const std::string& path, const std::string& localAppData) {
  const std::wstring tail = WithoutDrive(path);
  if (tail.empty() || localAppData.empty()) return {};
  std::wstring copy = WideFromUtf8(localAppData);
  if (copy.back() != L'\\' && copy.back() != L'/') copy += L'\\';
  copy += L"VirtualStore\\" + tail;
  const DWORD attributes = GetFileAttributesW(copy.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return {};
  return Utf8FromWide(copy);
}

std::string VirtualStoreCopy(const std::string& path) {
  wchar_t* folder = nullptr;
  const HRESULT found = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder);
  // Owned before the result is tested, so each return frees the folder text.
  const std::unique_ptr<wchar_t, decltype(&CoTaskMemFree)> owned(folder, &CoTaskMemFree);
  if (FAILED(found) || folder == nullptr) return {};
  return VirtualStoreCopy(path, Utf8FromWide(folder));
}

}  // namespace eleve::platform
