/*
 * Starts a program with fork and execve, collects both of its output streams through pipes, then
 * waits for it and turns its end into an exit code. One poll loop drains both pipes, because a
 * child blocked on a full pipe nobody reads would never finish. The line callback runs inside that
 * loop, before the child is waited for, so the id it gets is still valid for StopChild.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include "ChildEnvironment.h"

namespace eleve {

namespace {

// A pipe whose two ends close themselves.
class Pipe {
 public:
  Pipe() {
    // The close-on-exec flag drops these descriptors in the new program; the copies dup2 makes do
    // not carry it and stay open.
    if (pipe2(fds_, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  int Read() const { return fds_[0]; }
  int Write() const { return fds_[1]; }
  void CloseRead() {
    if (fds_[0] >= 0) close(fds_[0]);
    fds_[0] = -1;
  }
  void CloseWrite() {
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
  }

 private:
  int fds_[2] = {-1, -1};
};

}  // namespace

ChildResult RunChild(const std::string& program, const std::vector<std::string>& arguments,
                     const std::map<std::string, std::string>& environment,
                     const std::function<void(const std::string&, ChildId)>& onErrorLine) {
  // Everything the child needs is prepared before fork.
  std::vector<std::string> env = MergedEnvironment(environment);
  std::vector<char*> envp = ExecPointers(env);
  std::vector<std::string> args = {program};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv = ExecPointers(args);

  Pipe out;
  Pipe err;
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    dup2(out.Write(), STDOUT_FILENO);
    dup2(err.Write(), STDERR_FILENO);
    execve(program.c_str(), argv.data(), envp.data());
    // Reached only if execve fails. _exit skips the exit handlers and stdio buffers copied from
    // the parent.
    _exit(127);
  }
  // The parent's write ends must close, or read would never report the end of the streams.
  out.CloseWrite();
  err.CloseWrite();

  ChildResult result;
  std::string pendingLine;
  pollfd fds[2] = {{out.Read(), POLLIN, 0}, {err.Read(), POLLIN, 0}};
  int open = 2;
  char buffer[4096];
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got <= 0) {
        fds[i].fd = -1;
        --open;
        continue;
      }
      if (i == 0) {
        result.out.append(buffer, static_cast<std::size_t>(got));
        continue;
      }
      result.err.append(buffer, static_cast<std::size_t>(got));
      pendingLine.append(buffer, static_cast<std::size_t>(got));
      // A chunk "ab\ncd" reports "ab" and keeps "cd" until its line end arrives; an unfinished
      // last line reaches only result.err.
      for (std::size_t end; (end = pendingLine.find('\n')) != std::string::npos;) {
        const std::string line = pendingLine.substr(0, end);
        pendingLine.erase(0, end + 1);
        if (onErrorLine) onErrorLine(line, child);
      }
    }
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) result.exitCode = 128 + WTERMSIG(status);
  return result;
}

bool StopChild(ChildId child) { return kill(static_cast<pid_t>(child), SIGINT) == 0; }

}  // namespace eleve
