/*
 * Starts a program with fork and execve, its output sent to two files, and lets the test kill it
 * or wait for it. The constructor launches the child; Kill, Wait, WaitFor and the destructor then
 * share status_, which stays negative until the child has been reaped and holds its result
 * afterwards. Once it is set, nothing signals or waits for pid_ again, since the system may give
 * that number to another process.
 */
#include "LaunchedCommand.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "ChildEnvironment.h"
#include "TempDir.h"

namespace eleve {

namespace {

std::string Contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

bool CanDropToNobody() { return geteuid() == 0; }

void UseOwnEngineLockFolder() {
  static TempDir folder;
  static const bool set = [] {
    // Mode 01777 lets a child running as nobody make files here, while the sticky bit keeps users
    // from removing each other's.
    chmod(folder.Path().c_str(), 01777);
    return setenv("FIREBIRD_LOCK", folder.Path().c_str(), 1) == 0;
  }();
  if (!set) throw std::runtime_error("cannot set FIREBIRD_LOCK");
}

LaunchedCommand::LaunchedCommand(const std::string& program, const std::vector<std::string>& arguments,
                                 const LaunchOptions& options)
    : outPath_(options.outputFolder + "/out.txt"), errPath_(options.outputFolder + "/err.txt") {
  // Everything the child needs is made before fork: between fork and exec
  // the child only calls functions safe there.
  std::vector<std::string> env = MergedEnvironment(options.environment);
  std::vector<char*> envp = ExecPointers(env);
  std::vector<std::string> args = {program};
  // The list is completed before its pointers are taken, as a later insert could move the strings.
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv = ExecPointers(args);
  // Opened before any change of user, so a child running as nobody can write here whatever the
  // folder's mode. The copies dup2 makes do not carry O_CLOEXEC and stay open across execve.
  const int out = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0 || err < 0) throw std::runtime_error("cannot make the output files in " + options.outputFolder);
  const bool drop = options.asNobody && CanDropToNobody();

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    // Root passes every permission check; nobody without supplementary
    // groups gets exactly what the file modes grant. Group first, while we
    // may still change it.
    if (drop && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(126);
    execve(program.c_str(), argv.data(), envp.data());
    // Reached only when execve fails. _exit skips the exit handlers and stream buffers copied from
    // the parent, which would otherwise run or be written twice.
    _exit(127);
  }
  close(out);
  close(err);
}

LaunchedCommand::~LaunchedCommand() {
  if (pid_ > 0 && status_ < 0) Kill();
}

int LaunchedCommand::Kill() {
  // A child that has ended but is not yet reaped ignores the signal, so Wait still returns its own
  // exit code.
  if (status_ < 0) kill(pid_, SIGKILL);
  return Wait();
}

int LaunchedCommand::Wait() {
  if (status_ >= 0) return status_;
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0) {
    // A signal handled by this process can interrupt the wait; only other errors are failures.
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  // Both forms are zero or more, which marks the child as reaped: exit code 3 gives 3, SIGKILL (9)
  // gives 137.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return status_;
}

std::optional<int> LaunchedCommand::WaitFor(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (status_ < 0) {
    int status = 0;
    const pid_t ended = waitpid(pid_, &status, WNOHANG);
    if (ended == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (ended < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
    // Tested after waitpid, so a limit of zero still looks at the child once.
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return status_;
}

std::string LaunchedCommand::Out() const { return Contents(outPath_); }
std::string LaunchedCommand::Err() const { return Contents(errPath_); }

}  // namespace eleve
