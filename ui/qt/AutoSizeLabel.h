#pragma once
// A label that sizes itself to its one-line text and keeps its right edge
// where it stands, so a longer text grows to the left (right-to-left reading).
// Its text is plain: what looks like markup is shown as it stands.

#include <QLabel>

namespace eleve {

class AutoSizeLabel : public QLabel {
 public:
  explicit AutoSizeLabel(QWidget* parent);

  // Sets the text, then fits the label to it keeping the right edge.
  void SetCaption(const QString& text);

  // Fits the label to its present text and font keeping the right edge.
  void FitToText();
};

}  // namespace eleve
