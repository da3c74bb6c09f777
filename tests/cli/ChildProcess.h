#pragma once
// Runs a program as a child process with extra environment variables and
// collects its standard output, standard error and exit code; a callback sees
// standard error line by line while the child runs (and may stop the child).

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace eleve {

// The system's number for a running child process (a POSIX process id, a
// Windows process id).
using ChildId = std::int64_t;

struct ChildResult {
  int exitCode = -1;  // the code passed to exit; on POSIX 128 + signal number for a signal's end
  std::string out;    // the bytes as the child wrote them (on Windows, text-mode line ends "\r\n")
  std::string err;
};

// program with arguments; environment adds to (or replaces in) this process's own.
// onErrorLine is called, on the calling thread, with each complete line of
// standard error (without its line end) and the child's id.
//
// On Windows the child gets a console of its own without a window (as a
// command started from a console has one), its standard output and error
// going to pipes; StopChild reaches it through that console.
ChildResult RunChild(const std::string& program, const std::vector<std::string>& arguments,
                     const std::map<std::string, std::string>& environment,
                     const std::function<void(const std::string&, ChildId)>& onErrorLine = {});

// What the user's Ctrl-C does to a running child: on POSIX the signal SIGINT,
// on Windows the console's Ctrl-C event. False when it could not be sent.
bool StopChild(ChildId child);

}  // namespace eleve
