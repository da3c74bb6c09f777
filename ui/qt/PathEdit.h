#pragma once
// The path box: an edit box (Enter moves on) with a flat folder button
// embedded at its left end; F4 in the box presses the button.

#include <QToolButton>

#include "FormEdit.h"
#include "MainForm.h"

namespace eleve {

class PathEdit : public FormEdit {
 public:
  static constexpr int kButtonWidth = kMainForm.folderButtonWidth;

  explicit PathEdit(QWidget* parent);

  // The embedded browse button; connect to its clicked signal.
  QToolButton* Button() const { return button_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void PlaceButton();

  QToolButton* button_;
};

}  // namespace eleve
