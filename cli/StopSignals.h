#pragma once
// Turns Ctrl-C (SIGINT) and SIGTERM into a stop request the run sees between
// records. The two signals are blocked in every thread of the process and
// taken by one waiting thread, so that no handler of a library loaded later
// (the embedded database engine shuts itself down on them) ever runs.

#include <atomic>
#include <thread>

namespace eleve {

class StopSignals {
 public:
  // Must be made before any other thread starts, so that all of them inherit
  // the blocked signals.
  StopSignals();
  ~StopSignals();  // stops the waiting thread; the signals stay blocked
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  const std::atomic<bool>& Requested() const { return requested_; }

 private:
  std::atomic<bool> requested_{false};
  std::atomic<bool> done_{false};
  std::thread waiter_;
};

}  // namespace eleve
