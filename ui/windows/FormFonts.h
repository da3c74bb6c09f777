#pragma once
// The forms' Tahoma fonts, at the character heights the descriptions give
// (96 dots per inch), scaled to the screen.

#include "WinHandles.h"

namespace eleve::win {

// Tahoma of characterHeight pixels at 96 dots per inch; bold when asked.
Font TahomaFont(int characterHeight, bool bold = false);

}  // namespace eleve::win
