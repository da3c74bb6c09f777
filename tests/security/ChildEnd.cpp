/*
 * Polls for the child's exit without blocking, so that a child ignoring the first signal can still
 * be killed once the deadline passes.
 */
#include "ChildEnd.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace eleve {

void EndChild(pid_t& pid, int firstSignal) noexcept {
  // kill with 0 or a negative pid would signal a whole process group.
  if (pid <= 0) return;
  kill(pid, firstSignal);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  pid = -1;
}

}  // namespace eleve
