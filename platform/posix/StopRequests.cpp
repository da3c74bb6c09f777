#include "platform/StopRequests.h"

#include <pthread.h>

#include <csignal>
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

// One thread waits for the blocked signals; the destructor wakes it with one
// of them, which then is no stop request. The signals stay blocked afterwards.
struct StopRequests::Waiter {
  std::atomic<bool> done{false};
  std::thread thread;
};

StopRequests::StopRequests() : waiter_(std::make_unique<Waiter>()) {
  const sigset_t set = StopSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  waiter_->thread = std::thread([this] {
    const sigset_t waited = StopSet();
    for (int signal = 0;;) {
      if (sigwait(&waited, &signal) != 0) continue;
      if (waiter_->done.load()) return;
      requested_.store(true);
    }
  });
}

StopRequests::~StopRequests() {
  waiter_->done.store(true);
  pthread_kill(waiter_->thread.native_handle(), SIGTERM);
  waiter_->thread.join();
}

}  // namespace eleve::platform
