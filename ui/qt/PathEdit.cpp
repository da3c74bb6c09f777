#include "PathEdit.h"

#include <QKeyEvent>
#include <algorithm>
#include <QStyle>
#include <QStyleOptionFrame>

#include "Pictures.h"

namespace eleve {

PathEdit::PathEdit(QWidget* parent) : FormEdit(parent), button_(new QToolButton(this)) {
  button_->setAutoRaise(true);
  button_->setFocusPolicy(Qt::NoFocus);
  button_->setCursor(Qt::ArrowCursor);
  button_->setIcon(QIcon(FolderPicture()));
  button_->setIconSize(QSize(kMainForm.folderPictureSide, kMainForm.folderPictureSide));
  button_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // The text keeps clear of the button at the left end.
  setTextMargins(kButtonWidth, 0, 0, 0);
  PlaceButton();
}

void PathEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier) {
    event->accept();
    button_->click();
    return;
  }
  FormEdit::keyPressEvent(event);
}

void PathEdit::resizeEvent(QResizeEvent* event) {
  FormEdit::resizeEvent(event);
  PlaceButton();
}

void PathEdit::PlaceButton() {
  QStyleOptionFrame option;
  initStyleOption(&option);
  const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
  // Child geometry is not mirrored: x = frame is the left end in either direction.
  button_->setGeometry(frame, frame, kButtonWidth, std::max(0, height() - 2 * frame));
}

}  // namespace eleve
