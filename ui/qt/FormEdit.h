#pragma once
// The edit box of the forms: Enter does not reach the text but moves the focus
// on to the next control in the keyboard order, as Tab does.

#include <QLineEdit>

namespace eleve {

class FormEdit : public QLineEdit {
 public:
  explicit FormEdit(QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace eleve
