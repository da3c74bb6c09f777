#pragma once
// Runs the built headless command as a child process in a working folder of
// the test's choice, and looks at its command line while it runs.

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace eleve {

struct CommandOutcome {
  pid_t pid = -1;
  int exitCode = -1;  // the code passed to exit, or 128 + signal number
  std::string out;
  std::string err;
  // Every command line (/proc/<pid>/cmdline, NULs as blanks) seen while the
  // command ran, read after it had started the program.
  std::vector<std::string> commandLines;
};

// environment adds to (or replaces in) this process's own; workingFolder
// empty keeps this process's; onErrorLine sees each line of standard error
// as it comes, while the command runs.
CommandOutcome RunCommandChild(const std::string& program, const std::vector<std::string>& arguments,
                               const std::map<std::string, std::string>& environment,
                               const std::string& workingFolder = {},
                               const std::function<void(const std::string&)>& onErrorLine = {});

}  // namespace eleve
