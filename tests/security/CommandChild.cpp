/*
 * Forks and executes a program with its output streams on two pipes, then samples its /proc
 * command line, drains both pipes and cuts standard error into lines in a single loop. The loop
 * normally ends at end of file on both pipes, and the child is reaped only after it, so the pid
 * cannot be reused while /proc is read.
 */
#include "CommandChild.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "ChildEnvironment.h"

namespace eleve {

namespace {

// The command line of a running process, NULs turned into blanks; empty once
// it has ended.
std::string CommandLineOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::replace(text.begin(), text.end(), '\0', ' ');
  return text;
}

}  // namespace

CommandOutcome RunCommandChild(const std::string& program, const std::vector<std::string>& arguments,
                               const std::map<std::string, std::string>& environment,
                               const std::string& workingFolder,
                               const std::function<void(const std::string&)>& onErrorLine) {
  std::vector<std::string> env = MergedEnvironment(environment);
  std::vector<std::string> args = {program};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> envp = ExecPointers(env);
  std::vector<char*> argv = ExecPointers(args);

  int out[2];
  int err[2];
  // The dup2 copies lose O_CLOEXEC, so the program keeps its two streams but none of the original
  // pipe ends.
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    if (!workingFolder.empty() && chdir(workingFolder.c_str()) != 0) _exit(126);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // While the parent held a write end, read would never report end of file and the loop would not
  // finish.
  close(out[1]);
  close(err[1]);

  CommandOutcome outcome;
  outcome.pid = child;
  // Before execve the child still shows the parent's command line; this prefix keeps that out. The
  // blank is the NUL that ends argv[0].
  const std::string started = program + " ";
  std::string pendingLine;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  char buffer[4096];
  while (open > 0) {
    // Look at the command line often: a failing start ends within milliseconds.
    const std::string line = CommandLineOf(child);
    if (line.rfind(started, 0) == 0 &&
        (outcome.commandLines.empty() || outcome.commandLines.back() != line)) {
      outcome.commandLines.push_back(line);
    }
    // The 1 ms timeout keeps the sampling going while the command is silent.
    if (poll(fds, 2, 1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got <= 0) {
        close(fds[i].fd);
        // poll skips negative descriptors.
        fds[i].fd = -1;
        --open;
        continue;
      }
      if (i == 0) {
        outcome.out.append(buffer, static_cast<size_t>(got));
        continue;
      }
      outcome.err.append(buffer, static_cast<size_t>(got));
      pendingLine.append(buffer, static_cast<size_t>(got));
      // One read can hold several lines or a part of one: "ab\ncd" reports "ab" and keeps "cd" for
      // the next read.
      for (size_t end; (end = pendingLine.find('\n')) != std::string::npos;) {
        const std::string line = pendingLine.substr(0, end);
        pendingLine.erase(0, end + 1);
        if (onErrorLine) onErrorLine(line);
      }
    }
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // An end by SIGKILL (9) gives 137.
  if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) outcome.exitCode = 128 + WTERMSIG(status);
  return outcome;
}

}  // namespace eleve
