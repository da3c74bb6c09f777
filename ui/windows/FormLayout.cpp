/*
 * Holds a rectangle for each part of a form and shifts its edges as the client area changes. Each
 * resize is worked out from the size before it, so the stored rectangles and the stored size must
 * change together.
 */
#include "FormLayout.h"

#include "ChildPlacement.h"
#include "FormDescription.h"

namespace eleve::win {

FormLayout::FormLayout(HWND parent) : parent_(parent) {
  RECT client{};
  GetClientRect(parent, &client);
  width_ = client.right;
  height_ = client.bottom;
}

int FormLayout::Keep(HWND child, const RECT& rect, int anchors) {
  parts_.push_back({child, rect, anchors});
  Apply(parts_.back());
  return static_cast<int>(parts_.size()) - 1;
}

void FormLayout::Move(int part, const RECT& rect) {
  parts_[part].rect = rect;
  Apply(parts_[part]);
}

void FormLayout::Resize(int width, int height) {
  // From 400 to 450 wide, dx is 50: a part at 300 to 390 goes to 350 to 440 when anchored right
  // only.
  const int dx = width - width_;
  const int dy = height - height_;
  width_ = width;
  height_ = height;
  for (Part& part : parts_) {
    RECT& r = part.rect;
    // Anchored right: the right edge follows; anchored left as well: the
    // part widens, otherwise it moves. The same downwards.
    if (part.anchors & kAnchorRight) {
      r.right += dx;
      if (!(part.anchors & kAnchorLeft)) r.left += dx;
    }
    if (part.anchors & kAnchorBottom) {
      r.bottom += dy;
      if (!(part.anchors & kAnchorTop)) r.top += dy;
    }
    Apply(part);
  }
}

void FormLayout::Apply(const Part& part) const {
  if (part.child != nullptr) PlaceChild(parent_, part.child, part.rect);
}

}  // namespace eleve::win
