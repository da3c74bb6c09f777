/*
 * Turns 96-dpi measures into this screen's pixels, with the dpi read once and kept.
 */
#include "FormScale.h"

#include "WinHandles.h"

namespace eleve::win {

int ScreenDpi() {
  static const int dpi = [] {
    WindowDc screen(nullptr);
    const int found = GetDeviceCaps(screen.Get(), LOGPIXELSY);
    return found > 0 ? found : 96;
  }();
  return dpi;
}

int Scaled(int pixels) { return MulDiv(pixels, ScreenDpi(), 96); }

RECT ScaledRect(const FormBox& box) {
  // Position and size round apart: at 120 dpi, left 10 and width 10 give edges 13 and 26.
  const int left = Scaled(box.left);
  const int top = Scaled(box.top);
  return RECT{left, top, left + Scaled(box.width), top + Scaled(box.height)};
}

}  // namespace eleve::win
