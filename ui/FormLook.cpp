#include "FormLook.h"

#include <QPalette>
#include <QStringList>
#include <QWidget>

namespace eleve {

QFont FormFont(int pixelHeight, bool bold) {
  QFont font;
  // Tahoma is what the windows are laid out for; the others carry Arabic
  // glyphs on machines without it.
  font.setFamilies(QStringList{"Tahoma", "DejaVu Sans", "Noto Sans Arabic"});
  font.setPixelSize(pixelHeight);
  font.setBold(bold);
  return font;
}

void PaintBackground(QWidget* w, const QColor& colour) {
  QPalette palette = w->palette();
  palette.setColor(QPalette::Window, colour);
  w->setPalette(palette);
  w->setAutoFillBackground(true);
}

void SetTextColour(QWidget* w, const QColor& colour) {
  QPalette palette = w->palette();
  palette.setColor(QPalette::WindowText, colour);
  w->setPalette(palette);
}

}  // namespace eleve
