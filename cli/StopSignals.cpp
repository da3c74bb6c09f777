#include "StopSignals.h"

#include <pthread.h>

#include <csignal>
#include <ctime>

namespace eleve {

namespace {

sigset_t StopSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

StopSignals::StopSignals() {
  const sigset_t set = StopSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  waiter_ = std::thread([this] {
    const sigset_t waited = StopSet();
    // A short wait at a time, so that the destructor can end the thread.
    const timespec slice{0, 100 * 1000 * 1000};
    while (!done_.load()) {
      if (sigtimedwait(&waited, nullptr, &slice) > 0) requested_.store(true);
    }
  });
}

StopSignals::~StopSignals() {
  done_.store(true);
  waiter_.join();
}

}  // namespace eleve
