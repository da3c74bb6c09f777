#include "AutoSizeLabel.h"

namespace eleve {

AutoSizeLabel::AutoSizeLabel(QWidget* parent) : QLabel(parent) {
  setWordWrap(false);
  // Its texts come from data (a class name): shown as they stand, never as markup.
  setTextFormat(Qt::PlainText);
}

void AutoSizeLabel::SetCaption(const QString& text) {
  setText(text);
  FitToText();
}

void AutoSizeLabel::FitToText() {
  const QRect g = geometry();
  const int right = g.x() + g.width();
  const QSize hint = sizeHint();
  setGeometry(right - hint.width(), g.y(), hint.width(), hint.height());
}

}  // namespace eleve
