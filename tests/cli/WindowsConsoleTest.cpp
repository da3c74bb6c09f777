// The built headless command writing to a console rather than a pipe: its
// Arabic texts reach the console's screen as characters, whatever the
// console's code page. The screen is read back from the console itself.

#include <gtest/gtest.h>
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "platform/Console.h"
#include "platform/FileSystem.h"
#include "platform/windows/WideText.h"

namespace eleve {

namespace {

// The built command, beside this test program.
std::wstring CommandPath() {
  std::wstring path(MAX_PATH, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return (std::filesystem::path(path).parent_path() / ELEVE_CLI_NAME).wstring();
}

// A console of its own without a window, kept open by a command
// interpreter waiting for input there, which this process joins for the
// object's life; then the process returns to the console it had (if any)
// and to its own standard handles.
class VisitedConsole {
 public:
  VisitedConsole() : hadConsole_(GetConsoleCP() != 0) {
    for (int i = 0; i < 3; ++i) standard_[i] = GetStdHandle(kStandard[i]);
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring shell = std::wstring(system) + L"\\cmd.exe";
    std::wstring line = L"\"" + shell + L"\" /q /k";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(shell.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &keeper_))
      throw std::runtime_error("cannot start the command interpreter: " +
                               platform::SystemErrorText(GetLastError()));
    FreeConsole();
    // The interpreter's console exists once it runs.
    WaitForInputIdle(keeper_.hProcess, 5000);
    for (int attempt = 0; attempt < 500 && !AttachConsole(keeper_.dwProcessId); ++attempt) Sleep(10);
    if (GetConsoleCP() == 0) {
      Leave();
      throw std::runtime_error("cannot join the command interpreter's console");
    }
  }
  ~VisitedConsole() { Leave(); }
  VisitedConsole(const VisitedConsole&) = delete;
  VisitedConsole& operator=(const VisitedConsole&) = delete;

  // Every row of the screen buffer, trailing blanks removed.
  std::vector<std::wstring> ScreenRows() const {
    std::vector<std::wstring> rows;
    const HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (screen == INVALID_HANDLE_VALUE) return rows;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(screen, &info)) {
      std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
      for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        DWORD read = 0;
        ReadConsoleOutputCharacterW(screen, row.data(), static_cast<DWORD>(row.size()), COORD{0, y}, &read);
        std::wstring text = row.substr(0, read);
        text.erase(text.find_last_not_of(L' ') + 1);
        rows.push_back(text);
      }
    }
    CloseHandle(screen);
    return rows;
  }

 private:
  static constexpr DWORD kStandard[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};

  void Leave() {
    if (keeper_.hProcess == nullptr) return;
    FreeConsole();
    TerminateProcess(keeper_.hProcess, 0);
    WaitForSingleObject(keeper_.hProcess, INFINITE);
    CloseHandle(keeper_.hProcess);
    CloseHandle(keeper_.hThread);
    keeper_ = PROCESS_INFORMATION{};
    if (hadConsole_) AttachConsole(ATTACH_PARENT_PROCESS);
    for (int i = 0; i < 3; ++i) SetStdHandle(kStandard[i], standard_[i]);
  }

  bool hadConsole_;
  HANDLE standard_[3] = {};
  PROCESS_INFORMATION keeper_{};
};

// Runs the command on the console this process is attached to (its standard
// handles are the console's), and gives its exit code.
int RunOnConsole(const std::vector<std::wstring>& arguments) {
  const std::wstring program = CommandPath();
  std::wstring line = L"\"" + program + L"\"";
  for (const std::wstring& argument : arguments) line += L" " + argument;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
    throw std::runtime_error("cannot start the command: " + platform::SystemErrorText(GetLastError()));
  WaitForSingleObject(started.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(started.hProcess, &code);
  CloseHandle(started.hProcess);
  CloseHandle(started.hThread);
  return static_cast<int>(code);
}

// The text without blanks or line ends: the console breaks long lines at its
// width, where the text had none.
std::wstring WithoutBlanks(const std::wstring& text) {
  std::wstring out;
  for (const wchar_t c : text) {
    if (c != L' ' && c != L'\n' && c != L'\r') out.push_back(c);
  }
  return out;
}

TEST(WindowsConsole, TheUsageTextReachesTheConsoleAsArabicCharacters) {
  VisitedConsole console;
  // A code page without Arabic letters: the text must not go through it.
  SetConsoleOutputCP(437);
  ASSERT_EQ(RunOnConsole({L"--help"}), 0);
  std::wstring screen;
  for (const std::wstring& row : console.ScreenRows()) screen += row;
  const std::wstring usage = platform::WideFromUtf8(UsageText());
  EXPECT_NE(WithoutBlanks(screen).find(WithoutBlanks(usage)), std::wstring::npos)
      << platform::Utf8FromWide(screen);
}

// A console that refuses virtual-terminal processing (Windows 7's) does not
// clear to the line's end: the command then pads its bar line. The refusal
// is the console's answer to the mode asked for, given here by a setter of
// the test's own; a file is no console at all.
TEST(WindowsConsole, AConsoleThatRefusesEscapesDoesNotClearToTheLineEnd) {
  VisitedConsole console;
  // The console's screen as a stream, opened for reading too: the console's
  // mode can only be read through such a handle.
  const HANDLE handle = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  std::FILE* screen = _fdopen(_open_osfhandle(reinterpret_cast<intptr_t>(handle), 0), "w");
  ASSERT_NE(screen, nullptr);
  DWORD mode = 0;
  ASSERT_TRUE(GetConsoleMode(handle, &mode));
  SetConsoleMode(handle, mode & ~DWORD{ENABLE_VIRTUAL_TERMINAL_PROCESSING});
  static unsigned long asked = 0;
  asked = 0;
  EXPECT_FALSE(platform::ClearsLineEnd(screen, [](void*, unsigned long wanted) {
    asked = wanted;
    return false;
  }));
  EXPECT_NE(asked & ENABLE_VIRTUAL_TERMINAL_PROCESSING, 0u);
  EXPECT_TRUE(platform::ClearsLineEnd(screen, [](void*, unsigned long) { return true; }));
  std::fclose(screen);

  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
  EXPECT_FALSE(platform::ClearsLineEnd(file.get(), [](void*, unsigned long) { return true; }));
}

}  // namespace

}  // namespace eleve
