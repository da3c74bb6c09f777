#include "platform/SecretInput.h"

#include <io.h>
#include <windows.h>

#include <algorithm>

#include "platform/windows/WideText.h"

namespace eleve::platform {

namespace {

// Turns the console's echo off while it lives, and back to what it was.
class EchoOff {
 public:
  explicit EchoOff(HANDLE console) : console_(console) {
    if (!GetConsoleMode(console_, &saved_)) return;
    active_ = SetConsoleMode(console_, (saved_ & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT) != 0;
  }
  ~EchoOff() {
    if (active_) SetConsoleMode(console_, saved_);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  HANDLE console_;
  DWORD saved_ = 0;
  bool active_ = false;
};

}  // namespace

// The console gives characters (UTF-16) whatever its code page; they come
// back as UTF-8, the bytes the client is handed.
std::optional<std::string> ReadHiddenLine(std::FILE* in, const std::function<void()>& prompt) {
  const HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(in)));
  const EchoOff echoOff(console);
  prompt();
  std::wstring line;
  for (;;) {
    wchar_t c = 0;
    DWORD read = 0;
    if (!ReadConsoleW(console, &c, 1, &read, nullptr) || read == 0) {
      if (line.empty()) return std::nullopt;
      break;
    }
    if (c == L'\n') break;
    line.push_back(c);
  }
  if (!line.empty() && line.back() == L'\r') line.pop_back();
  std::string text = Utf8FromWide(line);
  std::fill(line.begin(), line.end(), L'\0');
  return text;
}

}  // namespace eleve::platform
