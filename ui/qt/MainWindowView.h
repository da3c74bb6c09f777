#pragma once
// The main window's face: its controls with their initial texts and layout,
// the browse and close handlers, and RunView on the controls. TForm2 adds the
// transfer run on top of it and binds Start to the start request.

#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QString>
#include <QWidget>

#include "AnchorKeeper.h"
#include "AutoSizeLabel.h"
#include "BitmapButton.h"
#include "FormEdit.h"
#include "PathEdit.h"
#include "RunView.h"

#include <optional>

namespace eleve {

class LoginDialog;
class TDlgs;

class MainWindowView : public QWidget, public RunView {
 public:
  explicit MainWindowView(QWidget* parent = nullptr);

  // The message dialog that ShowMessage uses; the window makes one of its
  // own if none has been given by the time the first message is shown.
  void SetDlgs(TDlgs* dlgs);
  TDlgs* Dlgs();

  // Controls, named as the program's designers named them.
  QLabel* Image1;
  AutoSizeLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  PathEdit* EdtPed;
  PathEdit* EdtOrient;
  BitmapButton* RzBitBtn1;  // Start
  QWidget* Panel1;
  BitmapButton* RzBitBtn2;  // Close
  QProgressBar* ProgressBar1;
  AutoSizeLabel* LabProgress;
  QWidget* Shape1;
  QFileDialog* OpenDialog1;
  QLabel* Label5;
  FormEdit* EdtEtbCode;
  AutoSizeLabel* Label6;

  // Handlers.
  void EdtOrientButtonClick(QObject* Sender);
  void EdtPedButtonClick(QObject* Sender);
  void RzBitBtn2Click(QObject* Sender);

  // RunView.
  std::string GetTargetPath() override;
  std::string GetSourcePath() override;
  std::string GetSchoolCode() override;
  void ShowMessage(const std::string& Title, const std::string& FotmTitle,
                   const std::string& Info) override;
  void FocusTargetPath() override;
  void FocusSourcePath() override;
  void SetStatusText(const std::string& text) override;
  void SetProgressMax(int maximum) override;
  void SetProgressPosition(int position) override;
  void StepProgress() override;
  void SetStartEnabled(bool enabled) override;
  void ProcessPendingEvents() override;
  // The login dialog and the remembered login (transfer/RememberedLogin.h).
  std::optional<SourceLogin> RememberedSourceLogin() override;
  std::optional<SourceLogin> AskSourceLogin(const std::string& userName, bool again) override;
  void SourceLoginAccepted(const SourceLogin& login) override;
  void ForgetSourceLogin() override;
  // The login dialog, made at its first use; null until then.
  LoginDialog* Login() const { return login_; }

  // The filters the browse handlers give the file dialog.
  static QString TargetFilter();
  static QString SourceFilter();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void Browse(QLineEdit* box, const QString& filter);
  void FocusIfPossible(QWidget* w);
  void KeepOuterMinimum();

  AnchorKeeper* anchors_;
  TDlgs* dlgs_ = nullptr;
  LoginDialog* login_ = nullptr;
  bool rememberTyped_ = false;  // the last login typed is to be remembered once accepted
  QString lastChosenFile_;
  bool centred_ = false;
};

}  // namespace eleve
