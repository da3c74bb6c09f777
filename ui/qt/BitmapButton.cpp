/*
 * Cuts a picture strip into the button's two icon states and lets plain Enter click it.
 */
#include "BitmapButton.h"

#include <QIcon>
#include <QKeyEvent>

namespace eleve {

BitmapButton::BitmapButton(QWidget* parent) : QPushButton(parent) {}

void BitmapButton::SetPictureStrip(const QPixmap& strip) {
  // A 32 x 16 strip gives a side of 16, so the disabled image starts at x 16.
  const int side = strip.height();
  QIcon icon;
  icon.addPixmap(strip.copy(0, 0, side, side), QIcon::Normal);
  icon.addPixmap(strip.copy(side, 0, side, side), QIcon::Disabled);
  setIcon(icon);
  setIconSize(QSize(side, side));
}

void BitmapButton::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // The keypad's Enter carries KeypadModifier, which is masked out here.
  if (enter && isEnabled() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    event->accept();
    click();
    return;
  }
  QPushButton::keyPressEvent(event);
}

}  // namespace eleve
