#pragma once
// The path box: an edit box with a flat folder button at its left end; a
// click on the button, or F4 in the box, asks for a file (onBrowse). Without
// a visual style the box shows the forms' flat one-pixel frame.

#include <windows.h>

#include <functional>

#include "Pictures.h"

namespace eleve::win {

class PathBox {
 public:
  PathBox(HWND parent, const char* text, HFONT font, std::function<void()> onBrowse);
  ~PathBox();
  PathBox(const PathBox&) = delete;
  PathBox& operator=(const PathBox&) = delete;

  HWND Handle() const { return edit_; }
  HWND Button() const { return button_; }
  // Presses the folder button (F4 does this).
  void Browse() const { onBrowse_(); }
  // The path box hwnd is, if it is one of these.
  static PathBox* FromHandle(HWND hwnd);

 private:
  static LRESULT CALLBACK Subclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                   DWORD_PTR self);
  // What Subclass does, free to throw: Subclass shows a failure.
  static LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, const PathBox* box);
  void PlaceButton() const;
  void DrawButton(const DRAWITEMSTRUCT& item) const;
  void PaintFlatFrame() const;

  HWND edit_;
  HWND button_;
  Picture folder_;
  bool flat_;
  std::function<void()> onBrowse_;
};

}  // namespace eleve::win
