/*
 * Sends synthetic key strokes and handles messages on the test's own thread. Keys go into the
 * system's input queue, then messages are handled for a short while so the window can react before
 * the caller goes on. Timer ticks come through that same handling, so a tick that sends keys can
 * be entered again before it returns.
 */
#include "WindowTestSupport.h"

#include <map>
#include <vector>

#include "MessagePump.h"
#include "platform/windows/WideText.h"

namespace eleve::win::test {

namespace {

std::map<UINT_PTR, RepeatingTimer*>& Timers() {
  static std::map<UINT_PTR, RepeatingTimer*> timers;
  return timers;
}

void Send(std::vector<INPUT>& inputs) {
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  SettleInput();
}

}  // namespace

void TypeText(const std::string& text) {
  std::vector<INPUT> inputs;
  for (const wchar_t c : platform::WideFromUtf8(text)) {
    // A press and a release for each UTF-16 unit: a character stored as a surrogate pair gives
    // four inputs.
    for (const DWORD up : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
      INPUT input{};
      input.type = INPUT_KEYBOARD;
      input.ki.wScan = c;
      input.ki.dwFlags = KEYEVENTF_UNICODE | up;
      inputs.push_back(input);
    }
  }
  Send(inputs);
}

void PressKey(WORD key) {
  std::vector<INPUT> inputs(2);
  for (INPUT& input : inputs) {
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
  }
  inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
  Send(inputs);
}

bool HandleMessagesUntil(const std::function<bool()>& done, DWORD limitMilliseconds) {
  const ULONGLONG end = GetTickCount64() + limitMilliseconds;
  while (!done()) {
    if (GetTickCount64() > end) return false;
    // Waits 20 ms at most, so done() is asked again even when no message comes.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    ProcessPendingMessages();
  }
  return true;
}

void SettleInput() {
  // The keys reach the queue through the system: wait until it has none left.
  for (int round = 0; round < 10; ++round) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    ProcessPendingMessages();
  }
}

RepeatingTimer::RepeatingTimer(UINT milliseconds, std::function<void()> tick)
    : id_(SetTimer(nullptr, 0, milliseconds, &RepeatingTimer::Fire)), tick_(std::move(tick)) {
  Timers()[id_] = this;
}

RepeatingTimer::~RepeatingTimer() {
  KillTimer(nullptr, id_);
  Timers().erase(id_);
}

void CALLBACK RepeatingTimer::Fire(HWND, UINT, UINT_PTR id, DWORD) {
  // KillTimer leaves a WM_TIMER already queued, so a tick can arrive after its object has gone;
  // its id is then missing here and the tick is dropped.
  const auto found = Timers().find(id);
  if (found != Timers().end()) found->second->tick_();
}

}  // namespace eleve::win::test
