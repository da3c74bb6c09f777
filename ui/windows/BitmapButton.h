#pragma once
// The forms' push button with a two-state picture: under the system's visual
// style it is the style's own button; otherwise it is drawn flat in the
// forms' button colours and lights up while the mouse is over it.

#include <windows.h>
#include <commctrl.h>

#include "Pictures.h"

namespace eleve::win {

class BitmapButton {
 public:
  // strip: the normal picture, then the disabled one, side by side (or none).
  BitmapButton(HWND parent, const char* text, HFONT font, Picture strip, bool isDefault);
  ~BitmapButton();
  BitmapButton(const BitmapButton&) = delete;
  BitmapButton& operator=(const BitmapButton&) = delete;

  HWND Handle() const { return hwnd_; }
  // Draws the flat button; its parent hands it its WM_DRAWITEM.
  void Draw(const DRAWITEMSTRUCT& item) const;
  // The button the parent's WM_DRAWITEM names, if it is one of these.
  static BitmapButton* FromHandle(HWND hwnd);

 private:
  // Calls only system functions, which throw nothing.
  static LRESULT CALLBACK Subclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                   DWORD_PTR self);

  HWND hwnd_;
  Picture strip_;
  HIMAGELIST images_ = nullptr;  // the styled button's pictures
  bool hot_ = false;             // the mouse is over the flat button
};

}  // namespace eleve::win
