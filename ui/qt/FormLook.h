#pragma once
// The look the windows share: the form font (Tahoma where present, else a
// face with Arabic glyphs) at a pixel height, painted background colours, and
// the forms' described colours and boxes as Qt takes them.

#include <QColor>
#include <QFont>
#include <QRect>

#include "FormDescription.h"

class QLabel;
class QWidget;

namespace eleve {

// The form font at the given character height in pixels.
QFont FormFont(int pixelHeight, bool bold = false);

// Makes w paint its whole area in colour, whatever style is active.
void PaintBackground(QWidget* w, const QColor& colour);

// A described colour or box as Qt takes it.
inline QColor ToQColor(const FormColour& c) { return QColor(c.red, c.green, c.blue); }
inline QRect ToQRect(const FormBox& b) { return QRect(b.left, b.top, b.width, b.height); }

// Moves window so that it stands centred over `over` (over the desktop when
// over is null or hidden), but never left of or above the desktop's corner.
void CentreOver(QWidget* window, const QWidget* over);

// A label of fixed size at the control's box, showing its text as plain text
// against the label's right edge; wrap lets words wrap onto further lines.
QLabel* FormLabel(QWidget* parent, const FormControl& control, bool wrap);

// Sets the colour w's text (label or button caption) is drawn in.
void SetTextColour(QWidget* w, const QColor& colour);

}  // namespace eleve
