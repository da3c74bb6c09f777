#pragma once
// Where the children of the forms stand. The descriptions give boxes as seen
// on screen, from the left edge; a parent laid out right to left
// (WS_EX_LAYOUTRTL) counts its children's positions from its right edge
// instead. These two turn one into the other, in this one place.

#include <windows.h>

namespace eleve::win {

// Moves child to rect, given in screen order within parent's client area.
void PlaceChild(HWND parent, HWND child, const RECT& rect);
// Where child stands within parent's client area, in screen order.
RECT ChildRect(HWND parent, HWND child);

}  // namespace eleve::win
