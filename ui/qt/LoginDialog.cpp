/*
 * Builds the login dialog from its form description and runs it modally. Ask fills the boxes,
 * waits in exec and copies the login out before emptying the password box; OK and Cancel end the
 * wait through accept and reject.
 */
#include "LoginDialog.h"

#include <QShowEvent>

#include "FormLook.h"
#include "LoginForm.h"

namespace eleve {

namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

BitmapButton* FormButton(QWidget* parent, const FormControl& control) {
  auto* button = new BitmapButton(parent);
  button->setGeometry(ToQRect(control.box));
  button->setText(Text(control.text));
  return button;
}

QLineEdit* LoginEdit(QWidget* parent, const FormControl& control) {
  auto* box = new QLineEdit(parent);
  box->setGeometry(ToQRect(control.box));
  box->setAlignment(Qt::AlignRight);
  return box;
}

}  // namespace

LoginDialog::LoginDialog(QWidget* mainWindow, bool offerRemember)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      mainWindow_(mainWindow) {
  const LoginFormDescription& form = kLoginForm;
  setWindowTitle(Text(form.caption));
  setLayoutDirection(Qt::RightToLeft);
  setFont(FormFont(kFormFontHeight));
  PaintBackground(this, ToQColor(kFormWhite));
  setModal(true);
  setFixedSize(form.clientWidth, form.clientHeight);

  LabInfo = FormLabel(this, form.info, true);
  LabUser = FormLabel(this, form.userLabel, false);
  EdtUser = LoginEdit(this, form.user);
  LabPassword = FormLabel(this, form.passwordLabel, false);
  EdtPassword = LoginEdit(this, form.password);
  EdtPassword->setEchoMode(QLineEdit::Password);
  LabUser->setBuddy(EdtUser);
  LabPassword->setBuddy(EdtPassword);

  ChkRemember = new QCheckBox(Text(form.remember.text), this);
  ChkRemember->setGeometry(ToQRect(form.remember.box));
  ChkRemember->setChecked(false);
  // RememberChecked tests isHidden, which reflects this explicit hiding; isVisible would be false
  // for a shown box too once the dialog has closed.
  ChkRemember->setVisible(offerRemember);

  Panel1 = new QWidget(this);
  Panel1->setGeometry(ToQRect(form.panel.box));
  PaintBackground(Panel1, ToQColor(kFormPanel));
  BtnOk = FormButton(Panel1, form.ok);
  BtnOk->setAutoDefault(true);
  BtnOk->setDefault(true);  // Enter in either box
  BtnCancel = FormButton(Panel1, form.cancel);
  // With autoDefault on, Cancel would become the default button when focused. Enter on it still
  // clicks, through BitmapButton.
  BtnCancel->setAutoDefault(false);

  // Keyboard order, round: user name, password, remember, OK, Cancel.
  setTabOrder(EdtUser, EdtPassword);
  setTabOrder(EdtPassword, ChkRemember);
  setTabOrder(ChkRemember, BtnOk);
  setTabOrder(BtnOk, BtnCancel);

  connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The dialog can be asked repeatedly: name and password are set afresh each time, while the
// remember box keeps its last state.
std::optional<SourceLogin> LoginDialog::Ask(const QString& userName) {
  EdtUser->setText(userName);
  EdtPassword->clear();
  CentreOver(this, mainWindow_);
  const bool accepted = exec() == QDialog::Accepted;
  std::optional<SourceLogin> login;
  // Spaces around the user name are dropped, but the password is taken exactly as typed, since
  // spaces may belong to it.
  if (accepted) login.emplace(EdtUser->text().trimmed().toStdString(), EdtPassword->text().toStdString());
  // Runs after a cancel as well, so the hidden dialog does not hold the typed password until the
  // next Ask.
  EdtPassword->clear();
  return login;
}

void LoginDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Set at each show, because a reused dialog would otherwise keep the focus where it was last.
  EdtPassword->setFocus(Qt::OtherFocusReason);
}

// Hidden by the constructor where nothing would keep the password.
bool LoginDialog::RememberChecked() const { return !ChkRemember->isHidden() && ChkRemember->isChecked(); }

}  // namespace eleve
