#pragma once
// The login dialog as a Windows window: asked, modal over the main window,
// for the user name and the password to try when the database server
// refused the connection's login, with a box to remember the password.

#include <memory>
#include <optional>
#include <string>

#include "BitmapButton.h"
#include "FormWindow.h"
#include "source/SourceLogin.h"

namespace eleve::win {

class LoginDialog : public FormWindow {
 public:
  // mainWindow: the window it stands over. offerRemember: whether the
  // remember box is shown at all.
  LoginDialog(HWND mainWindow, bool offerRemember);

  HWND LabInfo;
  HWND LabUser;
  HWND EdtUser;
  HWND LabPassword;
  HWND EdtPassword;  // masked
  HWND ChkRemember;
  std::unique_ptr<BitmapButton> BtnOk;
  std::unique_ptr<BitmapButton> BtnCancel;

  // Shows the dialog modally, centred over the main window, with userName
  // and an empty password, the focus in the password box, and returns the
  // login typed, or none when cancelled (Cancel, Escape or closing it). The
  // password box is emptied again before it returns.
  std::optional<SourceLogin> Ask(const std::string& userName);
  // Whether the remember box was checked when the dialog was last accepted.
  bool RememberChecked() const;
  // True while Ask shows the dialog.
  bool Showing() const { return showing_; }

 protected:
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  void Close(bool accepted);

  HWND mainWindow_;
  bool offerRemember_;
  bool showing_ = false;
  bool closed_ = false;
  bool accepted_ = false;
};

}  // namespace eleve::win
