#pragma once
// The built headless command started as a child process that the test can
// kill at a moment of its choosing, optionally as the unprivileged user
// nobody; its standard output and error go to files in a folder of the test.

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace eleve {

// The user and group id of nobody on Debian.
inline constexpr uid_t kNobody = 65534;

struct LaunchOptions {
  std::map<std::string, std::string> environment;  // added to this process's own
  bool asNobody = false;  // only honoured when this process runs as root
  std::string outputFolder;  // where out.txt and err.txt are written
};

class LaunchedCommand {
 public:
  LaunchedCommand(const std::string& program, const std::vector<std::string>& arguments,
                  const LaunchOptions& options);
  ~LaunchedCommand();  // kills and reaps a child still running
  LaunchedCommand(const LaunchedCommand&) = delete;
  LaunchedCommand& operator=(const LaunchedCommand&) = delete;

  pid_t Pid() const { return pid_; }
  // SIGKILL, then waits for the child; returns what Wait returns.
  int Kill();
  // Waits for the child: its exit code, or 128 + the signal that ended it.
  int Wait();
  // The same, giving up after limit: nothing when the child still runs.
  std::optional<int> WaitFor(std::chrono::milliseconds limit);
  std::string Out() const;
  std::string Err() const;

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  std::string outPath_;
  std::string errPath_;
};

// True when this process can start children as nobody (it runs as root).
bool CanDropToNobody();

// Points the embedded database engine of this process and of every child it
// starts afterwards at a lock folder of their own (FIREBIRD_LOCK), made once
// and open to nobody too. A process killed while it holds one of the engine's
// shared locks can then only block the runs of this test program, and the
// runs of other programs on the machine cannot block these.
void UseOwnEngineLockFolder();

}  // namespace eleve
