#pragma once
// A push button with a two-state picture (normal, and grey while disabled)
// taken from one strip holding both images side by side; Enter or Space on
// the focused button presses it.

#include <QPixmap>
#include <QPushButton>

namespace eleve {

class BitmapButton : public QPushButton {
 public:
  explicit BitmapButton(QWidget* parent);

  // strip: two square images side by side, the normal one first.
  void SetPictureStrip(const QPixmap& strip);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace eleve
