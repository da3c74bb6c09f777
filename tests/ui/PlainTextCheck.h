#pragma once
// Whether a label shows its text as it stands: Qt renders the text as markup
// when the label's format is rich text, or automatic and the text looks like
// markup (a class name "<b>x</b>", a failure text quoting a tag).

#include <QLabel>
#include <QTextDocument>

namespace eleve {

inline bool ShowsAsItStands(const QLabel* label) {
  switch (label->textFormat()) {
    case Qt::PlainText: return true;
    case Qt::AutoText: return !Qt::mightBeRichText(label->text());
    default: return false;
  }
}

}  // namespace eleve
