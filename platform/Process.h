#pragma once
// Who this process is, in a form that a later process can test: the process
// number with the moment the process started, so that a number the system
// gave again to another process does not pass for the first one.

#include <optional>
#include <string>

namespace eleve::platform {

struct ProcessStamp {
  long number = 0;
  std::string started;  // the system's own start time, as text
};

// This process.
ProcessStamp CurrentProcess();
// True while the stamped process runs (the same number and start time).
bool IsRunning(const ProcessStamp& stamp);

// A setting of the process environment, UTF-8; nothing when unset.
std::optional<std::string> EnvironmentValue(const char* name);
// Sets it for this process and the libraries it loads, unless already set.
void SetEnvironmentDefault(const char* name, const std::string& value);
// Sets it (or, given nothing, removes it) for this process and its libraries.
void SetEnvironmentValue(const char* name, const std::optional<std::string>& value);

}  // namespace eleve::platform
