#pragma once
// The pictures drawn for this program (ui/pictures, turned into PNGs at four
// times their size when the program is built and kept as its resources),
// decoded and scaled to the screen with the system's imaging component.

#include <windows.h>

#include "WinHandles.h"

namespace eleve::win {

// A picture with an alpha channel, ready to be drawn at its own size.
class Picture {
 public:
  Picture() = default;
  // The resource named resource, scaled to width x height pixels.
  Picture(const wchar_t* resource, int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return bitmap_.Get() == nullptr; }
  HBITMAP Handle() const { return bitmap_.Get(); }
  // Draws the part of the picture at sourceLeft, side wide, at x, y of dc,
  // over what is there. A mirrored dc keeps the picture as it is.
  void Draw(HDC dc, int x, int y) const { DrawPart(dc, x, y, 0, width_); }
  void DrawPart(HDC dc, int x, int y, int sourceLeft, int width) const;

 private:
  Bitmap bitmap_;
  int width_ = 0;
  int height_ = 0;
};

Picture TransferPicture();   // 48 x 48 at 96 dots per inch
Picture ErrorSignPicture();  // 48 x 48
Picture StartStrip();        // 32 x 16: the normal square, then the disabled one
Picture CloseStrip();        // 32 x 16
Picture FolderPicture();     // 12 x 12

}  // namespace eleve::win
