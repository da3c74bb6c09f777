#include "platform/Process.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace eleve::platform {

namespace {

// When a process started, in clock ticks since boot (field 22 of
// /proc/<pid>/stat); empty when there is no such process.
std::string StartTimeOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return {};
  // The command name (field 2) is in parentheses and may hold blanks.
  const auto close = text.rfind(')');
  if (close == std::string::npos) return {};
  std::istringstream fields(text.substr(close + 1));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i) {
    if (i == 22) return field;
  }
  return {};
}

}  // namespace

ProcessStamp CurrentProcess() { return ProcessStamp{static_cast<long>(getpid()), StartTimeOf(getpid())}; }

bool IsRunning(const ProcessStamp& stamp) {
  if (stamp.number <= 0) return false;
  if (kill(static_cast<pid_t>(stamp.number), 0) != 0 && errno == ESRCH) return false;
  return StartTimeOf(static_cast<pid_t>(stamp.number)) == stamp.started;
}

std::optional<std::string> EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void SetEnvironmentDefault(const char* name, const std::string& value) { setenv(name, value.c_str(), 0); }

void SetEnvironmentValue(const char* name, const std::optional<std::string>& value) {
  if (value) setenv(name, value->c_str(), 1);
  else unsetenv(name);
}

}  // namespace eleve::platform
