#pragma once
// The forms' 96-dots-per-inch measures on this screen: every box, font height
// and size of the descriptions goes through Scaled (the program declares
// itself aware of the system's DPI, so the system does not stretch it).

#include <windows.h>

#include "FormDescription.h"

namespace eleve::win {

// The system's dots per inch (96 when nothing is scaled).
int ScreenDpi();
// pixels at 96 dots per inch, on this screen.
int Scaled(int pixels);
// box, scaled, as a rectangle in the same coordinates.
RECT ScaledRect(const FormBox& box);
// A description's colour as the system keeps it.
inline COLORREF ToColorRef(const FormColour& colour) { return RGB(colour.red, colour.green, colour.blue); }

}  // namespace eleve::win
