#pragma once
// The anchors of a form's controls: each keeps its distances to the edges it
// is anchored to as the form's client area is resized. Painted parts (the
// picture, the line, the bottom strip) are kept the same way, without a window.

#include <windows.h>

#include <vector>

namespace eleve::win {

class FormLayout {
 public:
  // parent: the form; its client area has its first size when this is made.
  explicit FormLayout(HWND parent);

  // Keeps a part (child, or null for a painted one) at rect, in screen order
  // within the client area, by anchors (FormAnchor bits); returns its number.
  int Keep(HWND child, const RECT& rect, int anchors);
  // Where part number stands now.
  const RECT& Rect(int part) const { return parts_[part].rect; }
  // Moves part number to rect (a label sized to its text); the anchors apply from there.
  void Move(int part, const RECT& rect);
  // Moves every part after the client area became width x height.
  void Resize(int width, int height);

 private:
  struct Part {
    HWND child;
    RECT rect;
    int anchors;
  };
  void Apply(const Part& part) const;

  HWND parent_;
  int width_;
  int height_;
  std::vector<Part> parts_;
};

}  // namespace eleve::win
