#pragma once
// Turns the user's stop requests into a flag the run reads between records:
// Ctrl-C and SIGTERM on POSIX (blocked in every thread and taken by one
// waiting thread, so no handler of a library loaded later runs), Ctrl-C,
// Ctrl-Break and the console's close on Windows.

#include <atomic>
#include <memory>

namespace eleve::platform {

class StopRequests {
 public:
  // Made first in main, before any other thread starts.
  StopRequests();
  ~StopRequests();
  StopRequests(const StopRequests&) = delete;
  StopRequests& operator=(const StopRequests&) = delete;

  const std::atomic<bool>& Requested() const { return requested_; }

  struct Waiter;  // the system's side: the thread or handler that sets the flag

 private:
  std::atomic<bool> requested_{false};
  std::unique_ptr<Waiter> waiter_;
};

}  // namespace eleve::platform
