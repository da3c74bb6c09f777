#pragma once
// The login dialog: asked, modal over the main window, for the user name and
// the password to try when the database server refused the connection's
// login, with a box to remember the password where the system keeps secrets.

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QWidget>

#include <optional>

#include "BitmapButton.h"
#include "source/SourceLogin.h"

namespace eleve {

class LoginDialog : public QDialog {
 public:
  // mainWindow: the window it stands over. offerRemember: whether the
  // remember box is shown at all.
  LoginDialog(QWidget* mainWindow, bool offerRemember);

  QLabel* LabInfo;
  QLabel* LabUser;
  QLineEdit* EdtUser;
  QLabel* LabPassword;
  QLineEdit* EdtPassword;  // masked
  QCheckBox* ChkRemember;
  QWidget* Panel1;
  BitmapButton* BtnOk;
  BitmapButton* BtnCancel;

  // Shows the dialog modally, centred over the main window, with userName
  // and an empty password, the focus in the password box, and returns the
  // login typed, or none when cancelled (Cancel, Escape or closing it). The
  // password box is emptied again before it returns.
  std::optional<SourceLogin> Ask(const QString& userName);
  // Whether the remember box was checked when the dialog was last accepted.
  bool RememberChecked() const;

 protected:
  // The focus starts in the password box each time the dialog shows.
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* mainWindow_;
};

}  // namespace eleve
