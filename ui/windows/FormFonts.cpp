#include "FormFonts.h"

#include "FormScale.h"

namespace eleve::win {

Font TahomaFont(int characterHeight, bool bold) {
  // A negative height asks for the character height, not the cell's.
  return Font(CreateFontW(-Scaled(characterHeight), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                          DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                          DEFAULT_PITCH | FF_SWISS, L"Tahoma"));
}

}  // namespace eleve::win
