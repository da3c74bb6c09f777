#include "platform/Console.h"

#include <io.h>
#include <windows.h>

#include "platform/windows/WideText.h"

namespace eleve::platform {

namespace {

// The console behind a stream, or nothing when it goes to a file or a pipe.
HANDLE ConsoleOf(std::FILE* stream) {
  const intptr_t handle = _get_osfhandle(_fileno(stream));
  if (handle == -1) return nullptr;
  DWORD mode = 0;
  if (!GetConsoleMode(reinterpret_cast<HANDLE>(handle), &mode)) return nullptr;
  return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

std::vector<std::string> Utf8Arguments(int, char**) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
  LocalFree(wide);
  return arguments;
}

// A console shows characters, whatever its code page: the text goes as
// UTF-16, with the escape sequences that redraw the bar line understood.
// A file or a pipe gets the UTF-8 bytes, as on every other system.
void WriteText(std::FILE* stream, std::string_view utf8) {
  if (HANDLE console = ConsoleOf(stream)) {
    std::fflush(stream);
    DWORD mode = 0;
    if (GetConsoleMode(console, &mode)) SetConsoleMode(console, mode | 0x0004 /* virtual terminal processing */);
    const std::wstring wide = WideFromUtf8(utf8);
    DWORD written = 0;
    WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
}

bool IsTerminal(std::FILE* stream) { return ConsoleOf(stream) != nullptr; }

bool ClearsLineEnd(std::FILE* stream, ConsoleModeSetter setMode) {
  HANDLE console = ConsoleOf(stream);
  if (console == nullptr) return false;
  DWORD mode = 0;
  if (!GetConsoleMode(console, &mode)) return false;
  if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return true;
  if (setMode == nullptr)
    setMode = [](void* handle, unsigned long wanted) { return SetConsoleMode(handle, wanted) != FALSE; };
  return setMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

}  // namespace eleve::platform
