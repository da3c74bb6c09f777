/*
 * Small helpers that turn the forms' descriptions into fonts, labels, colours and window
 * positions, so that the windows look alike.
 */
#include "FormLook.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QStringList>
#include <QWidget>
#include <algorithm>

namespace eleve {

QFont FormFont(int pixelHeight, bool bold) {
  QFont font;
  // Tahoma is what the windows are laid out for; the others carry Arabic
  // glyphs on machines without it.
  font.setFamilies(QStringList{"Tahoma", "DejaVu Sans", "Noto Sans Arabic"});
  // The forms' boxes are in pixels, so the font is too: its height then keeps its proportion to
  // them.
  font.setPixelSize(pixelHeight);
  font.setBold(bold);
  return font;
}

QLabel* FormLabel(QWidget* parent, const FormControl& control, bool wrap) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setGeometry(ToQRect(control.box));
  label->setText(QString::fromUtf8(control.text));
  label->setWordWrap(wrap);
  // Qt mirrors AlignLeft in a right-to-left widget unless AlignAbsolute is given, so the text
  // stands at the right edge there.
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

void PaintBackground(QWidget* w, const QColor& colour) {
  QPalette palette = w->palette();
  palette.setColor(QPalette::Window, colour);
  w->setPalette(palette);
  // Without this a plain child widget would not fill itself with the Window colour.
  w->setAutoFillBackground(true);
}

void CentreOver(QWidget* window, const QWidget* over) {
  QRect area;
  QScreen* screen = nullptr;
  if (over != nullptr && over->isVisible()) {
    area = over->frameGeometry();
    screen = over->screen();
  } else {
    screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) area = screen->availableGeometry();
  }
  if (screen == nullptr) return;
  const QRect desktop = screen->availableGeometry();
  // Over a 600 wide window at x 100, a 400 wide one goes to 100 + 100 = 200.
  const int x = area.x() + (area.width() - window->width()) / 2;
  const int y = area.y() + (area.height() - window->height()) / 2;
  window->move(std::max(x, desktop.x()), std::max(y, desktop.y()));
}

void SetTextColour(QWidget* w, const QColor& colour) {
  QPalette palette = w->palette();
  palette.setColor(QPalette::WindowText, colour);
  w->setPalette(palette);
}

}  // namespace eleve
