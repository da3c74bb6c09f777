#include "platform/SecretInput.h"

#include <termios.h>
#include <unistd.h>

namespace eleve::platform {

namespace {

// Turns the terminal's echo off while it lives, and back to what it was.
// TCSANOW, not TCSAFLUSH: a flush would throw away what the user typed
// between the prompt and the change, and the read would then wait for ever.
class EchoOff {
 public:
  explicit EchoOff(int fd) : fd_(fd) {
    if (tcgetattr(fd_, &saved_) != 0) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    quiet.c_lflag |= ICANON;
    active_ = tcsetattr(fd_, TCSANOW, &quiet) == 0;
  }
  ~EchoOff() {
    if (active_) tcsetattr(fd_, TCSANOW, &saved_);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  int fd_;
  termios saved_{};
  bool active_ = false;
};

}  // namespace

std::optional<std::string> ReadHiddenLine(std::FILE* in, const std::function<void()>& prompt) {
  const int fd = fileno(in);
  const EchoOff echoOff(fd);
  prompt();
  std::string line;
  // Byte by byte from the descriptor, so that nothing of the line stays in a
  // stream's buffer.
  for (;;) {
    char c = 0;
    const ssize_t got = read(fd, &c, 1);
    if (got <= 0) {
      if (line.empty()) return std::nullopt;
      break;
    }
    if (c == '\n') break;
    line.push_back(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace eleve::platform
