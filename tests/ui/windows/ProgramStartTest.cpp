// The window program itself, started as a user starts it: it opens its main
// window with the initial texts and no message dialog, and closing that
// window ends it with exit code 0.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "MainForm.h"
#include "platform/windows/WideText.h"

namespace eleve::win {

namespace {

struct Found {
  DWORD process;
  std::vector<HWND> shown;
};

BOOL CALLBACK Collect(HWND hwnd, LPARAM data) {
  auto* found = reinterpret_cast<Found*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(hwnd, &process);
  if (process == found->process && IsWindowVisible(hwnd)) found->shown.push_back(hwnd);
  return TRUE;
}

std::string Caption(HWND hwnd) {
  wchar_t text[256] = {};
  GetWindowTextW(hwnd, text, 256);
  return platform::Utf8FromWide(text);
}

TEST(ProgramStartTest, OpensItsMainWindowAloneAndEndsWithCodeZeroWhenItIsClosed) {
  std::wstring command = L"\"" + platform::WideFromUtf8(ELEVE_TRANSFER_PATH) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started{};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                             &started));
  // Wait for its input to be idle: its window is then made and shown.
  WaitForInputIdle(started.hProcess, 60000);
  Found found{started.dwProcessId, {}};
  for (int attempt = 0; attempt < 600 && found.shown.empty(); ++attempt) {
    Sleep(100);
    EnumWindows(Collect, reinterpret_cast<LPARAM>(&found));
  }
  ASSERT_EQ(found.shown.size(), 1u);  // the main window; the dialog stays hidden
  const HWND main = found.shown.front();
  EXPECT_EQ(Caption(main), kMainForm.caption);
  PostMessageW(main, WM_CLOSE, 0, 0);
  ASSERT_EQ(WaitForSingleObject(started.hProcess, 60000), WAIT_OBJECT_0);
  DWORD code = 1;
  GetExitCodeProcess(started.hProcess, &code);
  EXPECT_EQ(code, 0u);
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
}

}  // namespace

}  // namespace eleve::win
