#pragma once
// Ends a child process the tests started: a signal it answers by shutting
// down, then SIGKILL when it is still there after a grace period.

#include <sys/types.h>

namespace eleve {

// Sends firstSignal, waits up to five seconds, then kills; the child is reaped
// either way and pid becomes -1. Does nothing when pid is not positive.
void EndChild(pid_t& pid, int firstSignal) noexcept;

}  // namespace eleve
