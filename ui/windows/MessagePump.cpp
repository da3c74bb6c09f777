#include "MessagePump.h"

#include <windows.h>

#include "FormWindow.h"
#include "PathBox.h"

namespace eleve::win {

namespace {

bool IsSingleLineEdit(HWND hwnd) {
  wchar_t kind[16] = {};
  GetClassNameW(hwnd, kind, 16);
  return lstrcmpiW(kind, L"Edit") == 0 && (GetWindowLongPtrW(hwnd, GWL_STYLE) & ES_MULTILINE) == 0;
}

bool IsButtonClass(HWND hwnd) {
  wchar_t kind[16] = {};
  GetClassNameW(hwnd, kind, 16);
  return lstrcmpiW(kind, L"Button") == 0;
}

// A button that acts when pressed (the forms' buttons, drawn by the system or
// by us), not a check box or a radio button, which only change their state.
bool IsPushButton(HWND hwnd) {
  if (!IsButtonClass(hwnd)) return false;
  const LONG_PTR type = GetWindowLongPtrW(hwnd, GWL_STYLE) & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW;
}

// The form's default button (DM_GETDEFID), pressed if it has one and it is
// enabled; false when the form has none.
bool PressDefaultButton(HWND control) {
  const HWND root = GetAncestor(control, GA_ROOT);
  const LRESULT defaultId = SendMessageW(root, DM_GETDEFID, 0, 0);
  if (HIWORD(defaultId) != DC_HASDEFID) return false;
  const HWND button = GetDlgItem(root, LOWORD(defaultId));
  if (button != nullptr && IsWindowEnabled(button)) SendMessageW(button, BM_CLICK, 0, 0);
  return true;
}

bool NoModifier() {
  return GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0 && GetKeyState(VK_SHIFT) >= 0;
}

// Whether hwnd belongs to one of the forms (not to a system dialog, whose
// Enter is its own).
bool OnForm(HWND hwnd) {
  const HWND root = GetAncestor(hwnd, GA_ROOT);
  wchar_t kind[16] = {};
  GetClassNameW(root, kind, 16);
  return lstrcmpW(kind, kFormClassName) == 0;
}

// The forms' own keys; true when the key has been handled.
bool RouteKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || !NoModifier() || msg.hwnd == nullptr || !OnForm(msg.hwnd)) return false;
  const HWND focus = msg.hwnd;
  if (msg.wParam == VK_RETURN) {
    if (IsSingleLineEdit(focus)) {
      // A form with a default button (the login dialog) presses it: Enter
      // there confirms what was typed.
      if (PressDefaultButton(focus)) return true;
      const HWND root = GetAncestor(focus, GA_ROOT);
      const HWND next = GetNextDlgTabItem(root, focus, FALSE);
      if (next != nullptr) {
        SetFocus(next);
        if (IsSingleLineEdit(next)) SendMessageW(next, EM_SETSEL, 0, -1);
      }
      return true;
    }
    if (IsPushButton(focus) && IsWindowEnabled(focus)) {
      SendMessageW(focus, BM_CLICK, 0, 0);
      return true;
    }
    // On a check box (the login dialog's remember box) Enter confirms the
    // form, as in the system's dialogs; clicking it would change its state.
    if (IsButtonClass(focus)) return PressDefaultButton(focus);
    return false;
  }
  if (msg.wParam == VK_F4) {
    if (PathBox* box = PathBox::FromHandle(focus)) {
      box->Browse();
      return true;
    }
  }
  return false;
}

void Handle(MSG& msg) {
  if (RouteKey(msg)) return;
  // Tab and the arrow keys between the controls of the form the message is for.
  const HWND root = msg.hwnd != nullptr ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  if (root != nullptr && IsDialogMessageW(root, &msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

}  // namespace

int RunMessageLoop() {
  MSG msg{};
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) Handle(msg);
  return static_cast<int>(msg.wParam);
}

void RunModalLoop(const bool& done) {
  MSG msg{};
  while (!done) {
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
      // The end of the program: left for the outer loop to meet.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    Handle(msg);
  }
}

void ProcessPendingMessages() {
  MSG msg{};
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Remembered: the outer loop ends once the running handler returns.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    Handle(msg);
  }
}

}  // namespace eleve::win
