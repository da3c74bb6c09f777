#include "platform/StopRequests.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace eleve::platform {

// The console calls its handler with no context of ours, so the one
// StopRequests of the process is reached through this pointer while it lives.
struct StopRequests::Waiter {
  std::atomic<bool> ended{false};
};

namespace {

std::atomic<std::atomic<bool>*> currentFlag{nullptr};
std::atomic<StopRequests::Waiter*> currentWaiter{nullptr};

// Called by the system on a thread of its own: it throws nothing (atomics
// and a sleep only), since no exception may cross the system's frames.
BOOL WINAPI OnConsoleEvent(DWORD event) noexcept {
  std::atomic<bool>* flag = currentFlag.load();
  if (flag == nullptr) return FALSE;
  flag->store(true);
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  // The console is closing (or the user logs off): the process ends when
  // this handler returns, so wait a little for the run to stop between two
  // records and the program to end on its own.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(4500);
  while (std::chrono::steady_clock::now() < deadline) {
    StopRequests::Waiter* waiter = currentWaiter.load();
    if (waiter == nullptr || waiter->ended.load()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return TRUE;
}

}  // namespace

StopRequests::StopRequests() : waiter_(std::make_unique<Waiter>()) {
  currentWaiter.store(waiter_.get());
  currentFlag.store(&requested_);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

StopRequests::~StopRequests() {
  waiter_->ended.store(true);
  SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
  currentFlag.store(nullptr);
  currentWaiter.store(nullptr);
}

}  // namespace eleve::platform
