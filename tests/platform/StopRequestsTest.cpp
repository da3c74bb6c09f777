// The stop requests of the headless command on POSIX: SIGTERM sent to the
// process sets the flag; ending the watcher (which wakes its thread with a
// signal of its own) leaves no signal pending and counts no request.

#ifndef _WIN32

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/StopRequests.h"

namespace eleve::platform {

namespace {

bool Pending(int signal) {
  sigset_t pending;
  sigemptyset(&pending);
  sigpending(&pending);
  return sigismember(&pending, signal) == 1;
}

TEST(StopRequests, ASignalToTheProcessSetsTheFlag) {
  for (int signal : {SIGINT, SIGTERM}) {
    StopRequests requests;
    ASSERT_FALSE(requests.Requested().load());
    ASSERT_EQ(kill(getpid(), signal), 0);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!requests.Requested().load() && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(requests.Requested().load()) << "signal " << signal;
  }
}

TEST(StopRequests, EndingItLeavesNoSignalPendingAndCountsNoRequest) {
  for (int i = 0; i < 20; ++i) {
    StopRequests requests;
    EXPECT_FALSE(requests.Requested().load());
  }
  EXPECT_FALSE(Pending(SIGTERM));
  EXPECT_FALSE(Pending(SIGINT));
  StopRequests after;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(after.Requested().load());
}

}  // namespace

}  // namespace eleve::platform

#endif
