#pragma once
// Runs a program as a child process with extra environment variables and
// collects its standard output, standard error and exit code; a callback sees
// standard error line by line while the child runs (and may signal it).

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace eleve {

struct ChildResult {
  int exitCode = -1;  // the code passed to exit, or 128 + signal number
  std::string out;
  std::string err;
};

// program with arguments; environment adds to (or replaces in) this process's own.
// onErrorLine is called with each complete line of standard error and the child's id.
ChildResult RunChild(const std::string& program, const std::vector<std::string>& arguments,
                     const std::map<std::string, std::string>& environment,
                     const std::function<void(const std::string&, pid_t)>& onErrorLine = {});

}  // namespace eleve
