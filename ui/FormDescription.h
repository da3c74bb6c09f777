#pragma once
// The forms as numbers, texts and colours, with no toolkit type in them, so
// that every front end draws the same windows from the same values: boxes in
// pixels at 96 dots per inch, colours as red, green and blue, texts in UTF-8.

namespace eleve {

// Left, top, width and height within the client area (or the bottom strip).
struct FormBox {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

struct FormColour {
  int red = 0;
  int green = 0;
  int blue = 0;
};

// The edges of its container a control keeps its distances to as the
// container is resized (anchored left and right, it widens with it).
enum FormAnchor { kAnchorLeft = 1, kAnchorTop = 2, kAnchorRight = 4, kAnchorBottom = 8 };

// One control: where it stands, what it is anchored to, and its text (empty
// for a control without one).
struct FormControl {
  FormBox box;
  int anchors = kAnchorLeft | kAnchorTop;
  const char* text = "";
};

// The look every form shares.
inline constexpr FormColour kFormWhite{0xFF, 0xFF, 0xFF};  // the forms' background
inline constexpr FormColour kFormPanel{0xF0, 0xF0, 0xF0};  // the bottom strip (15790320)
inline constexpr FormColour kFormTitle{0x18, 0x73, 0xCD};  // bold titles (13464344)
inline constexpr FormColour kFormLine{0xE6, 0xE6, 0xE6};   // the one-pixel line (15132390)
// Bitmap buttons where no visual style draws them: flat, in this face and
// frame, lit up while the mouse is over them. Each picture is a strip of two
// squares side by side, the normal one first, the disabled one second.
inline constexpr FormColour kButtonFace{0xF4, 0xF4, 0xF0};   // 15791348
inline constexpr FormColour kButtonFrame{0x00, 0x3C, 0x74};  // 7617536
inline constexpr int kButtonPictureSide = 16;
inline constexpr int kFormPictureSide = 48;  // the forms' pictures
inline constexpr int kFormFontHeight = 11;   // Tahoma 8 pt: every control unless told otherwise
inline constexpr int kTitleFontHeight = 15;  // Tahoma bold 11 pt: the titles

}  // namespace eleve
