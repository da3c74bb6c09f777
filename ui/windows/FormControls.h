#pragma once
// The plain controls the forms are built from (labels, edit boxes, the
// progress bar), their texts in UTF-8, and the size a label's text takes.

#include <windows.h>

#include <string>

namespace eleve::win {

// A label whose text stands against the right edge of its box and is shown
// as it stands (an ampersand is no mnemonic); wrap: words wrap onto further lines.
HWND CreateLabel(HWND parent, const char* text, HFONT font, bool wrap);
// An edit box that is a tab stop, its text against its right edge; frame:
// the system's usual edit border (otherwise a one-pixel one).
HWND CreateEditBox(HWND parent, const char* text, HFONT font, bool frame);
HWND CreateProgressBar(HWND parent);

std::string WindowText(HWND hwnd);
void SetWindowTextUtf8(HWND hwnd, const std::string& text);
// The size that hwnd's text takes on one line in its font.
SIZE TextExtent(HWND hwnd);

}  // namespace eleve::win
