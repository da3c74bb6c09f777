#include "LoginDialog.h"

#include "FormControls.h"
#include "FormScale.h"
#include "LoginForm.h"
#include "MessagePump.h"

namespace eleve::win {

namespace {

// The OK button's control number: the dialog names it as its default
// button (DM_GETDEFID), which Enter in an edit box presses.
constexpr int kOkId = IDOK;

}  // namespace

LoginDialog::LoginDialog(HWND mainWindow, bool offerRemember)
    : FormWindow(kLoginForm.caption, WS_POPUP | WS_CAPTION | WS_SYSMENU, mainWindow, kLoginForm.clientWidth,
                 kLoginForm.clientHeight, WS_EX_DLGMODALFRAME),
      mainWindow_(mainWindow),
      offerRemember_(offerRemember) {
  const LoginFormDescription& form = kLoginForm;
  const HWND self = Handle();
  LabInfo = CreateLabel(self, form.info.text, FormFont(), true);
  Layout().Keep(LabInfo, ScaledRect(form.info.box), form.info.anchors);
  LabUser = CreateLabel(self, form.userLabel.text, FormFont(), false);
  Layout().Keep(LabUser, ScaledRect(form.userLabel.box), form.userLabel.anchors);
  EdtUser = CreateEditBox(self, "", FormFont(), true);
  Layout().Keep(EdtUser, ScaledRect(form.user.box), form.user.anchors);
  LabPassword = CreateLabel(self, form.passwordLabel.text, FormFont(), false);
  Layout().Keep(LabPassword, ScaledRect(form.passwordLabel.box), form.passwordLabel.anchors);
  EdtPassword = CreateEditBox(self, "", FormFont(), true);
  SendMessageW(EdtPassword, EM_SETPASSWORDCHAR, static_cast<WPARAM>(0x25CF), 0);  // a black circle
  Layout().Keep(EdtPassword, ScaledRect(form.password.box), form.password.anchors);

  ChkRemember = CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 0, 0, 0, self,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  SetWindowTextUtf8(ChkRemember, form.remember.text);
  SendMessageW(ChkRemember, WM_SETFONT, reinterpret_cast<WPARAM>(FormFont()), FALSE);
  Layout().Keep(ChkRemember, ScaledRect(form.remember.box), form.remember.anchors);
  ShowWindow(ChkRemember, offerRemember ? SW_SHOW : SW_HIDE);

  AddPanel(form.panel);
  BtnOk = std::make_unique<BitmapButton>(self, form.ok.text, FormFont(), Picture(), true);
  SetWindowLongPtrW(BtnOk->Handle(), GWLP_ID, kOkId);
  Layout().Keep(BtnOk->Handle(), PanelRect(form.ok.box), kAnchorLeft | kAnchorBottom);
  BtnCancel = std::make_unique<BitmapButton>(self, form.cancel.text, FormFont(), Picture(), false);
  SetWindowLongPtrW(BtnCancel->Handle(), GWLP_ID, IDCANCEL);
  Layout().Keep(BtnCancel->Handle(), PanelRect(form.cancel.box), kAnchorLeft | kAnchorBottom);
  // Keyboard order, round: user name, password, remember, OK, Cancel (the
  // order the controls were made in).
  SetFirstFocus(EdtPassword);
}

void LoginDialog::Close(bool accepted) {
  accepted_ = accepted;
  closed_ = true;
}

std::optional<SourceLogin> LoginDialog::Ask(const std::string& userName) {
  SetWindowTextUtf8(EdtUser, userName);
  SetWindowTextW(EdtPassword, L"");
  CentreOver(mainWindow_);
  // Modal: the program's other windows take no input until it is closed.
  const HWND owner = mainWindow_;
  const bool ownerEnabled = owner != nullptr && IsWindowEnabled(owner);
  if (ownerEnabled) EnableWindow(owner, FALSE);
  closed_ = false;
  accepted_ = false;
  showing_ = true;
  ShowWindow(Handle(), SW_SHOW);
  SetForegroundWindow(Handle());
  SetFocus(EdtPassword);
  RunModalLoop(closed_);
  std::optional<SourceLogin> login;
  if (accepted_) login.emplace(WindowText(EdtUser), WindowText(EdtPassword));
  SetWindowTextW(EdtPassword, L"");
  // The owner is enabled before the dialog hides, so that it is the window
  // that becomes active again.
  if (ownerEnabled) EnableWindow(owner, TRUE);
  ShowWindow(Handle(), SW_HIDE);
  showing_ = false;
  if (owner != nullptr && IsWindow(owner)) SetForegroundWindow(owner);
  return login;
}

bool LoginDialog::RememberChecked() const {
  return offerRemember_ && SendMessageW(ChkRemember, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool LoginDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case DM_GETDEFID:
      result = MAKELRESULT(kOkId, DC_HASDEFID);
      return true;
    case WM_COMMAND: {
      const auto control = reinterpret_cast<HWND>(lParam);
      if (HIWORD(wParam) == BN_CLICKED && control == BtnOk->Handle()) Close(true);
      if (HIWORD(wParam) == BN_CLICKED && control == BtnCancel->Handle()) Close(false);
      if (LOWORD(wParam) == IDCANCEL && control == nullptr) Close(false);  // Escape
      result = 0;
      return true;
    }
    case WM_CLOSE:
      // The title bar's close button and the system's close key: as Cancel.
      Close(false);
      result = 0;
      return true;
    default:
      return false;
  }
}

}  // namespace eleve::win
