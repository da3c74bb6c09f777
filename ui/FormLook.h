#pragma once
// The look the two windows share: the form font (Tahoma where present, else a
// face with Arabic glyphs) at a pixel height, and painted background colours.

#include <QColor>
#include <QFont>

class QWidget;

namespace eleve {

// The form font at the given character height in pixels.
QFont FormFont(int pixelHeight, bool bold = false);

// Makes w paint its whole area in colour, whatever style is active.
void PaintBackground(QWidget* w, const QColor& colour);

// Sets the colour w's text (label or button caption) is drawn in.
void SetTextColour(QWidget* w, const QColor& colour);

}  // namespace eleve
