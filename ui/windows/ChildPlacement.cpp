#include "ChildPlacement.h"

namespace eleve::win {

namespace {

bool Mirrored(HWND parent) { return (GetWindowLongPtrW(parent, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0; }

}  // namespace

void PlaceChild(HWND parent, HWND child, const RECT& rect) {
  int left = rect.left;
  if (Mirrored(parent)) {
    RECT client{};
    GetClientRect(parent, &client);
    left = client.right - rect.right;
  }
  SetWindowPos(child, nullptr, left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT ChildRect(HWND parent, HWND child) {
  RECT screen{};
  GetWindowRect(child, &screen);
  // Screen coordinates are never mirrored: measure from the client area's
  // left edge on screen.
  RECT client{};
  GetClientRect(parent, &client);
  POINT origin{0, 0};
  ClientToScreen(parent, &origin);
  if (Mirrored(parent)) origin.x -= client.right;  // a mirrored client's origin is its right edge
  return RECT{screen.left - origin.x, screen.top - origin.y, screen.right - origin.x, screen.bottom - origin.y};
}

}  // namespace eleve::win
