#include "platform/SharedLibrary.h"

#include <windows.h>

#include "platform/windows/WideText.h"

namespace eleve::platform {

namespace {

// The folder of the running program, with its trailing backslash.
std::wstring ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return path.substr(0, path.find_last_of(L"\\/") + 1);
}

std::wstring SystemFolder() {
  wchar_t folder[MAX_PATH + 1];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) return {};
  return std::wstring(folder, length) + L"\\";
}

}  // namespace

// Each name is looked for by its full path, in the program's folder and then
// in the system's, never along PATH or in the current folder; the client's
// own libraries are then found beside it.
std::unique_ptr<SharedLibrary> SharedLibrary::LoadFirst(const std::vector<std::string>& names, std::string& tried) {
  tried.clear();
  const std::wstring folders[] = {ProgramFolder(), SystemFolder()};
  for (const std::string& name : names) {
    for (const std::wstring& folder : folders) {
      if (folder.empty()) continue;
      const std::wstring path = folder + WideFromUtf8(name);
      HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
      if (module != nullptr) return std::unique_ptr<SharedLibrary>(new SharedLibrary(module, name));
      if (!tried.empty()) tried += "; ";
      tried += Utf8FromWide(path) + ": " + SystemErrorText(GetLastError());
    }
  }
  return nullptr;
}

void* SharedLibrary::Symbol(const char* name) const {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

std::vector<std::string> DatabaseClientNames() { return {"fbclient.dll", "gds32.dll"}; }

}  // namespace eleve::platform
