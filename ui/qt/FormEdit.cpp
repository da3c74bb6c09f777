#include "FormEdit.h"

#include <QKeyEvent>

namespace eleve {

FormEdit::FormEdit(QWidget* parent) : QLineEdit(parent) {
  // Right-to-left reading: the text stands against the right edge of the box,
  // whatever the direction of the text itself.
  setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
}

void FormEdit::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    focusNextChild();
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

}  // namespace eleve
