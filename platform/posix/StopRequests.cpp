#include "platform/StopRequests.h"

#include <pthread.h>

#include <csignal>
#include <ctime>
#include <thread>

namespace eleve::platform {

namespace {

sigset_t StopSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

// One thread waits for the blocked signals, a short wait at a time; the
// destructor wakes it at once with one of them, which then is no stop
// request. The signals stay blocked afterwards.
struct StopRequests::Waiter {
  std::atomic<bool> done{false};
  std::thread thread;
};

StopRequests::StopRequests() : waiter_(std::make_unique<Waiter>()) {
  const sigset_t set = StopSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  waiter_->thread = std::thread([this] {
    const sigset_t waited = StopSet();
    const timespec slice{0, 100 * 1000 * 1000};
    while (!waiter_->done.load()) {
      if (sigtimedwait(&waited, nullptr, &slice) > 0 && !waiter_->done.load()) requested_.store(true);
    }
  });
}

StopRequests::~StopRequests() {
  waiter_->done.store(true);
  // Without the wake, the program's exit would wait for the slice to end.
  pthread_kill(waiter_->thread.native_handle(), SIGTERM);
  waiter_->thread.join();
}

}  // namespace eleve::platform
