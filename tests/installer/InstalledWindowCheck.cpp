// Starts an installed window program and checks that it opens its main
// window: a visible top-level window of that process with the main window's
// caption. Then closes it as a user would and checks that it ends with 0.
//
//   installed_window_check <program.exe>
//
// Prints what it found; exits 0 when the window opened and the program ended
// cleanly, 1 otherwise.

#include <windows.h>

#include <cstdio>
#include <string>

#include "MainForm.h"
#include "platform/windows/WideText.h"

namespace {

// A process handle that closes itself.
class ProcessHandle {
 public:
  explicit ProcessHandle(HANDLE handle) : handle_(handle) {}
  ~ProcessHandle() {
    if (handle_ != nullptr) CloseHandle(handle_);
  }
  ProcessHandle(const ProcessHandle&) = delete;
  ProcessHandle& operator=(const ProcessHandle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

struct Search {
  DWORD processId;
  std::wstring caption;
  HWND found = nullptr;
  std::wstring otherCaptions;  // the process's other visible windows, for the failure message
};

BOOL CALLBACK CheckWindow(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<Search*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->processId || !IsWindowVisible(window)) return TRUE;
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  if (search->caption == text) {
    search->found = window;
    return FALSE;
  }
  search->otherCaptions += L" \"" + std::wstring(text) + L"\"";
  return TRUE;
}

void Say(const std::string& text) { std::fprintf(stderr, "installed_window_check: %s\n", text.c_str()); }

}  // namespace

int main() {
  using eleve::platform::Utf8FromWide;
  using eleve::platform::WideFromUtf8;

  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr || count != 2) {
    Say("give the installed program's path");
    return 1;
  }
  std::wstring program = arguments[1];
  LocalFree(arguments);

  std::wstring commandLine = L"\"" + program + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &started)) {
    Say("cannot start " + Utf8FromWide(program) + ": " + eleve::platform::SystemErrorText(GetLastError()));
    return 1;
  }
  ProcessHandle process(started.hProcess);
  ProcessHandle thread(started.hThread);

  // Wine starts a window program slowly the first time in a prefix: the
  // search gives it up to a minute, looking again every 200 ms.
  Search search{started.dwProcessId, WideFromUtf8(eleve::kMainForm.caption), nullptr, {}};
  for (int attempt = 0; attempt < 300 && search.found == nullptr; ++attempt) {
    search.otherCaptions.clear();
    EnumWindows(CheckWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) break;
    if (WaitForSingleObject(process.get(), 200) == WAIT_OBJECT_0) {
      DWORD code = 0;
      GetExitCodeProcess(process.get(), &code);
      Say("the program ended with " + std::to_string(code) + " before its window opened");
      return 1;
    }
  }
  if (search.found == nullptr) {
    Say("no window \"" + std::string(eleve::kMainForm.caption) + "\" opened; the program's windows:" +
        Utf8FromWide(search.otherCaptions));
    TerminateProcess(process.get(), 1);
    return 1;
  }
  RECT client{};
  GetClientRect(search.found, &client);
  std::printf("window \"%s\" opened, client area %ld x %ld\n", eleve::kMainForm.caption, client.right - client.left,
              client.bottom - client.top);

  PostMessageW(search.found, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(process.get(), 30000) != WAIT_OBJECT_0) {
    Say("the program did not end after its window was closed");
    TerminateProcess(process.get(), 1);
    return 1;
  }
  DWORD code = 0;
  GetExitCodeProcess(process.get(), &code);
  if (code != 0) {
    Say("the program ended with " + std::to_string(code) + " after its window was closed");
    return 1;
  }
  std::printf("closed, exit code 0\n");
  return 0;
}
