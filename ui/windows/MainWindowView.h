#pragma once
// The main window's face as a Windows window: its controls with their initial
// texts and layout, the browse and close handlers, and RunView on the
// controls. TForm2 adds the transfer run on top of it and binds Start to the
// start request.

#include <memory>
#include <optional>
#include <string>

#include "BitmapButton.h"
#include "FormWindow.h"
#include "PathBox.h"
#include "RunView.h"

namespace eleve::win {

class LoginDialog;
class TDlgs;

class MainWindowView : public FormWindow, public RunView {
 public:
  MainWindowView();
  ~MainWindowView() override;

  // The message dialog that ShowMessage uses; the window makes one of its
  // own if none has been given by the time the first message is shown.
  void SetDlgs(TDlgs* dlgs) { dlgs_ = dlgs; }
  TDlgs* Dlgs();

  // Shows the window centred on the desktop, in the state the system asks
  // for at start (nCmdShow), with the focus in the school code.
  void ShowFirstTime(int showCommand);

  // Controls, named as the program's designers named them.
  HWND Label1;
  HWND Label2;
  HWND Label3;
  HWND Label4;
  HWND Label5;
  HWND Label6;
  HWND LabProgress;
  HWND EdtEtbCode;
  std::unique_ptr<PathBox> EdtPed;
  std::unique_ptr<PathBox> EdtOrient;
  HWND ProgressBar1;
  std::unique_ptr<BitmapButton> RzBitBtn1;  // Start
  std::unique_ptr<BitmapButton> RzBitBtn2;  // Close

  // Handlers.
  void EdtOrientButtonClick(HWND Sender);
  void EdtPedButtonClick(HWND Sender);
  void RzBitBtn2Click(HWND Sender);

  // RunView.
  std::string GetTargetPath() override;
  std::string GetSourcePath() override;
  std::string GetSchoolCode() override;
  void ShowMessage(const std::string& Title, const std::string& FotmTitle, const std::string& Info) override;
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
  LoginDialog* Login() const { return login_.get(); }

 protected:
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  // Start's click; TForm2 runs the start request.
  virtual void StartClicked() {}
  // The close request (Close, the title bar, the system's close key); the
  // window is destroyed unless this returns false.
  virtual bool CloseAllowed() { return true; }

 private:
  void Browse(HWND box, const char* filter);
  void FocusIfPossible(HWND control);
  // Sizes an auto-sized label to its text, keeping its right edge.
  void FitToText(HWND label, int part);

  Font titleFont_;
  Font versionFont_;
  int label1Part_ = -1;
  int labProgressPart_ = -1;
  int label6Part_ = -1;
  TDlgs* dlgs_ = nullptr;
  std::unique_ptr<TDlgs> ownDlgs_;
  std::unique_ptr<LoginDialog> login_;
  bool rememberTyped_ = false;  // the last login typed is to be remembered once accepted
  std::string lastChosenFile_;
};

}  // namespace eleve::win
