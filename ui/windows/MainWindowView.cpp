#include "MainWindowView.h"

#include <commctrl.h>

#include <algorithm>

#include "FileDialogs.h"
#include "FormControls.h"
#include "FormFonts.h"
#include "FormScale.h"
#include "LoginDialog.h"
#include "MainForm.h"
#include "MessagePump.h"
#include "RememberedLogin.h"
#include "Unit3.h"

namespace eleve::win {

MainWindowView::MainWindowView()
    : FormWindow(kMainForm.caption, WS_OVERLAPPEDWINDOW, nullptr, kMainForm.clientWidth, kMainForm.clientHeight),
      titleFont_(TahomaFont(kTitleFontHeight, true)),
      versionFont_(TahomaFont(kMainForm.versionFontHeight)) {
  const MainFormDescription& form = kMainForm;
  const HWND self = Handle();
  SetMinimumOuterSize(Scaled(form.minOuterWidth), Scaled(form.minOuterHeight));
  FormLayout& layout = Layout();

  AddPicture(form.Image1, TransferPicture());
  Label1 = CreateLabel(self, form.Label1.text, titleFont_.Get(), false);
  Coloured(Label1, kFormTitle);
  // Sized to its text, the label keeps its distance to the right edge.
  label1Part_ = layout.Keep(Label1, ScaledRect(form.Label1.box), form.Label1.anchors);
  FitToText(Label1, label1Part_);
  Label2 = CreateLabel(self, form.Label2.text, FormFont(), true);
  layout.Keep(Label2, ScaledRect(form.Label2.box), form.Label2.anchors);
  AddFill(form.Shape1, kFormLine);
  Label5 = CreateLabel(self, form.Label5.text, FormFont(), false);
  layout.Keep(Label5, ScaledRect(form.Label5.box), form.Label5.anchors);

  EdtEtbCode = CreateEditBox(self, form.EdtEtbCode.text, FormFont(), true);
  SendMessageW(EdtEtbCode, EM_SETLIMITTEXT, form.schoolCodeMaxLength, 0);  // typed or pasted
  layout.Keep(EdtEtbCode, ScaledRect(form.EdtEtbCode.box), form.EdtEtbCode.anchors);

  Label3 = CreateLabel(self, form.Label3.text, FormFont(), false);
  layout.Keep(Label3, ScaledRect(form.Label3.box), form.Label3.anchors);
  EdtPed = std::make_unique<PathBox>(self, form.EdtPed.text, FormFont(), [this] { EdtPedButtonClick(EdtPed->Handle()); });
  layout.Keep(EdtPed->Handle(), ScaledRect(form.EdtPed.box), form.EdtPed.anchors);

  Label4 = CreateLabel(self, form.Label4.text, FormFont(), false);
  layout.Keep(Label4, ScaledRect(form.Label4.box), form.Label4.anchors);
  EdtOrient = std::make_unique<PathBox>(self, form.EdtOrient.text, FormFont(),
                                        [this] { EdtOrientButtonClick(EdtOrient->Handle()); });
  layout.Keep(EdtOrient->Handle(), ScaledRect(form.EdtOrient.box), form.EdtOrient.anchors);

  LabProgress = CreateLabel(self, form.LabProgress.text, FormFont(), false);
  labProgressPart_ = layout.Keep(LabProgress, ScaledRect(form.LabProgress.box), form.LabProgress.anchors);
  FitToText(LabProgress, labProgressPart_);

  // Laid out right to left, the bar fills from the right.
  ProgressBar1 = CreateProgressBar(self);
  layout.Keep(ProgressBar1, ScaledRect(form.ProgressBar1.box), form.ProgressBar1.anchors);

  AddPanel(form.Panel1);
  // Within the strip, the version mark and the buttons keep their places
  // from its left edge; the strip stays at the bottom.
  Label6 = CreateLabel(self, form.Label6.text, versionFont_.Get(), false);
  StandsOnPanel(Label6);
  EnableWindow(Label6, FALSE);
  label6Part_ = layout.Keep(Label6, PanelRect(form.Label6.box), kAnchorLeft | kAnchorBottom);
  FitToText(Label6, label6Part_);
  RzBitBtn1 = std::make_unique<BitmapButton>(self, form.RzBitBtn1.text, FormFont(), StartStrip(), false);
  layout.Keep(RzBitBtn1->Handle(), PanelRect(form.RzBitBtn1.box), kAnchorLeft | kAnchorBottom);
  RzBitBtn2 = std::make_unique<BitmapButton>(self, form.RzBitBtn2.text, FormFont(), CloseStrip(), false);
  layout.Keep(RzBitBtn2->Handle(), PanelRect(form.RzBitBtn2.box), kAnchorLeft | kAnchorBottom);

  // Keyboard order: school code, source path, target path, Start, Close
  // (the order of creation among the controls that are tab stops).
  SetFirstFocus(EdtEtbCode);
}

MainWindowView::~MainWindowView() = default;

TDlgs* MainWindowView::Dlgs() {
  if (dlgs_ == nullptr) {
    ownDlgs_ = std::make_unique<TDlgs>(Handle());
    dlgs_ = ownDlgs_.get();
  }
  return dlgs_;
}

void MainWindowView::ShowFirstTime(int showCommand) {
  CentreOver(nullptr);
  ShowWindow(Handle(), showCommand);
  UpdateWindow(Handle());
  SetForegroundWindow(Handle());
  SetFocus(EdtEtbCode);
  SendMessageW(EdtEtbCode, EM_SETSEL, 0, -1);
}

void MainWindowView::FitToText(HWND label, int part) {
  const SIZE text = TextExtent(label);
  RECT r = Layout().Rect(part);
  r.left = r.right - text.cx;
  r.bottom = r.top + text.cy;
  Layout().Move(part, r);
  InvalidateRect(label, nullptr, TRUE);
}

void MainWindowView::EdtOrientButtonClick(HWND) { Browse(EdtOrient->Handle(), kMainForm.targetFilter); }

void MainWindowView::EdtPedButtonClick(HWND) { Browse(EdtPed->Handle(), kMainForm.sourceFilter); }

void MainWindowView::RzBitBtn2Click(HWND) { PostMessageW(Handle(), WM_CLOSE, 0, 0); }

void MainWindowView::Browse(HWND box, const char* filter) {
  // The dialog offers the last file chosen through either box.
  if (const std::optional<std::string> chosen = AskFileToOpen(Handle(), filter, lastChosenFile_)) {
    lastChosenFile_ = *chosen;
    SetWindowTextUtf8(box, *chosen);
  }
}

std::string MainWindowView::GetTargetPath() { return WindowText(EdtOrient->Handle()); }
std::string MainWindowView::GetSourcePath() { return WindowText(EdtPed->Handle()); }
std::string MainWindowView::GetSchoolCode() { return WindowText(EdtEtbCode); }

void MainWindowView::ShowMessage(const std::string& Title, const std::string& FotmTitle, const std::string& Info) {
  Dlgs()->MesOk(Title, FotmTitle, Info);
}

void MainWindowView::FocusIfPossible(HWND control) {
  // The box takes the focus only when it and every container up to the
  // window are visible and enabled.
  for (HWND w = control; w != nullptr; w = GetParent(w)) {
    if (!IsWindowVisible(w) || !IsWindowEnabled(w)) return;
    if (w == Handle()) break;
  }
  SetFocus(control);
}

void MainWindowView::FocusTargetPath() { FocusIfPossible(EdtOrient->Handle()); }
void MainWindowView::FocusSourcePath() { FocusIfPossible(EdtPed->Handle()); }

void MainWindowView::SetStatusText(const std::string& text) {
  SetWindowTextUtf8(LabProgress, text);
  FitToText(LabProgress, labProgressPart_);
  InvalidateRect(Handle(), nullptr, FALSE);
}

void MainWindowView::SetProgressMax(int maximum) {
  SendMessageW(ProgressBar1, PBM_SETRANGE32, 0, std::max(maximum, 0));
  if (maximum <= 0) SendMessageW(ProgressBar1, PBM_SETPOS, 0, 0);
}

void MainWindowView::SetProgressPosition(int position) {
  const int maximum = static_cast<int>(SendMessageW(ProgressBar1, PBM_GETRANGE, FALSE, 0));
  SendMessageW(ProgressBar1, PBM_SETPOS, std::clamp(position, 0, std::max(maximum, 0)), 0);
}

void MainWindowView::StepProgress() {
  // More students than counted leave the bar full (the system's step would
  // start it again from empty).
  const int maximum = static_cast<int>(SendMessageW(ProgressBar1, PBM_GETRANGE, FALSE, 0));
  const int position = static_cast<int>(SendMessageW(ProgressBar1, PBM_GETPOS, 0, 0));
  SendMessageW(ProgressBar1, PBM_SETPOS, std::min(position + 1, maximum), 0);
}

void MainWindowView::SetStartEnabled(bool enabled) {
  // A disabled button that had the focus would keep it, deaf to keys.
  if (!enabled && GetFocus() == RzBitBtn1->Handle()) SendMessageW(Handle(), WM_NEXTDLGCTL, 0, FALSE);
  EnableWindow(RzBitBtn1->Handle(), enabled ? TRUE : FALSE);
}

void MainWindowView::ProcessPendingEvents() { ProcessPendingMessages(); }

std::optional<SourceLogin> MainWindowView::RememberedSourceLogin() { return RememberedLogin(); }

std::optional<SourceLogin> MainWindowView::AskSourceLogin(const std::string& userName, bool /*again*/) {
  // The remember box is offered only where the system would keep the password.
  if (!login_) login_ = std::make_unique<LoginDialog>(Handle(), CanRememberLogin());
  std::optional<SourceLogin> login = login_->Ask(userName);
  rememberTyped_ = login.has_value() && login_->RememberChecked();
  return login;
}

void MainWindowView::SourceLoginAccepted(const SourceLogin& login) {
  // Only a password the server has just accepted is remembered.
  if (rememberTyped_) RememberLogin(login);
  rememberTyped_ = false;
}

void MainWindowView::ForgetSourceLogin() { ForgetRememberedLogin(); }

bool MainWindowView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_COMMAND: {
      const auto control = reinterpret_cast<HWND>(lParam);
      if (HIWORD(wParam) == BN_CLICKED && control == RzBitBtn1->Handle()) {
        StartClicked();
      } else if (HIWORD(wParam) == BN_CLICKED && control == RzBitBtn2->Handle()) {
        RzBitBtn2Click(control);
      }
      result = 0;
      return true;  // Escape (IDCANCEL) closes nothing
    }
    case WM_CLOSE:
      // Closing is accepted without a question, unless a run holds it back.
      if (CloseAllowed()) DestroyWindow(Handle());
      result = 0;
      return true;
    case WM_DESTROY:
      // The main window: its end is the program's.
      PostQuitMessage(0);
      return false;
    default:
      return false;
  }
}

}  // namespace eleve::win
