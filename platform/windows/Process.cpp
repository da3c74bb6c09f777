#include "platform/Process.h"

#include <windows.h>

#include <cstdlib>

#include "platform/windows/WideText.h"

namespace eleve::platform {

namespace {

// When the process started (its creation time in 100 ns units), or empty.
std::string StartTimeOf(HANDLE process) {
  FILETIME created{}, ended{}, kernel{}, user{};
  if (!GetProcessTimes(process, &created, &ended, &kernel, &user)) return {};
  const unsigned long long when = (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
  return std::to_string(when);
}

}  // namespace

ProcessStamp CurrentProcess() {
  return ProcessStamp{static_cast<long>(GetCurrentProcessId()), StartTimeOf(GetCurrentProcess())};
}

bool IsRunning(const ProcessStamp& stamp) {
  if (stamp.number <= 0) return false;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(stamp.number));
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;  // someone else's: running
  DWORD code = 0;
  const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE && StartTimeOf(process) == stamp.started;
  CloseHandle(process);
  return running;
}

std::optional<std::string> EnvironmentValue(const char* name) {
  const std::wstring wide = WideFromUtf8(name);
  const DWORD length = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
  if (length == 0) return std::nullopt;
  std::wstring value(length, L'\0');
  const DWORD got = GetEnvironmentVariableW(wide.c_str(), value.data(), length);
  value.resize(got);
  return Utf8FromWide(value);
}

void SetEnvironmentDefault(const char* name, const std::string& value) {
  if (EnvironmentValue(name)) return;
  SetEnvironmentValue(name, value);
}

// Both copies of the environment: the system's, and the C runtime's, which
// getenv and the libraries read.
void SetEnvironmentValue(const char* name, const std::optional<std::string>& value) {
  const std::wstring wideName = WideFromUtf8(name);
  const std::wstring wideValue = value ? WideFromUtf8(*value) : std::wstring();
  SetEnvironmentVariableW(wideName.c_str(), value ? wideValue.c_str() : nullptr);
  _wputenv_s(wideName.c_str(), wideValue.c_str());  // an empty value removes it
}

}  // namespace eleve::platform
