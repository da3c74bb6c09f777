#pragma once
// What the Windows window's tests share: the keyboard as a user types on it
// (the system's input queue, not messages sent to a control), handling the
// window's messages until something has happened, and texts read back from
// the controls.

#include <windows.h>

#include <functional>
#include <string>

namespace eleve::win::test {

// Types text (UTF-8) key by key as Unicode key strokes.
void TypeText(const std::string& text);
// Presses and releases one key (VK_RETURN, VK_ESCAPE, VK_F4...).
void PressKey(WORD key);
// Handles the window's messages until done() is true, waiting for new ones
// in between; false if it is still not true after limitMilliseconds (a
// guard against a test that would hang, not a measure of speed).
bool HandleMessagesUntil(const std::function<bool()>& done, DWORD limitMilliseconds = 60000);
// Handles the messages that the keys sent so far have caused.
void SettleInput();
// Calls every milliseconds while messages are handled, until the object goes.
class RepeatingTimer {
 public:
  RepeatingTimer(UINT milliseconds, std::function<void()> tick);
  ~RepeatingTimer();
  RepeatingTimer(const RepeatingTimer&) = delete;
  RepeatingTimer& operator=(const RepeatingTimer&) = delete;

 private:
  static void CALLBACK Fire(HWND, UINT, UINT_PTR id, DWORD);
  UINT_PTR id_;
  std::function<void()> tick_;
};

}  // namespace eleve::win::test
