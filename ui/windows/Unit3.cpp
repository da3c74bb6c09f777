#include "Unit3.h"

#include "DialogForm.h"
#include "FormControls.h"
#include "FormFonts.h"
#include "FormScale.h"
#include "MessagePump.h"

namespace eleve::win {

TDlgs::TDlgs(HWND mainWindow)
    : FormWindow(kDialogForm.defaultCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU, mainWindow, kDialogForm.clientWidth,
                 kDialogForm.clientHeight, WS_EX_DLGMODALFRAME),
      mainWindow_(mainWindow),
      titleFont_(TahomaFont(kTitleFontHeight, true)) {
  const DialogFormDescription& form = kDialogForm;
  AddPanel(form.Panel1);
  AddPicture(form.Image1, ErrorSignPicture());

  // The two texts come from the callers (failure texts among them): shown as they stand.
  LabTitre = CreateLabel(Handle(), "", titleFont_.Get(), true);
  Layout().Keep(LabTitre, ScaledRect(form.LabTitre.box), form.LabTitre.anchors);
  Coloured(LabTitre, kFormTitle);
  LabInfo = CreateLabel(Handle(), "", FormFont(), true);
  Layout().Keep(LabInfo, ScaledRect(form.LabInfo.box), form.LabInfo.anchors);

  Btnok = std::make_unique<BitmapButton>(Handle(), form.Btnok.text, FormFont(), Picture(), false);
  Layout().Keep(Btnok->Handle(), PanelRect(form.Btnok.box), kAnchorLeft | kAnchorBottom);
  ShowWindow(Btnok->Handle(), SW_HIDE);
  BtnNo = std::make_unique<BitmapButton>(Handle(), form.BtnNo.text, FormFont(), Picture(), true);
  Layout().Keep(BtnNo->Handle(), PanelRect(form.BtnNo.box), kAnchorLeft | kAnchorBottom);
  // Btnok is hidden, so BtnNo is the one control that takes the focus.
  SetFirstFocus(BtnNo->Handle());
}

void TDlgs::BtnNoClick(HWND) { CloseModal(); }

void TDlgs::BtnokClick(HWND) { CloseModal(); }

void TDlgs::CloseModal() { closed_ = true; }

void TDlgs::MesOk(const std::string& Title, const std::string& FotmTitle, const std::string& Info) {
  SetWindowTextUtf8(LabTitre, Title);
  SetCaption(FotmTitle.empty() ? kDialogForm.defaultCaption : FotmTitle);
  SetWindowTextUtf8(LabInfo, Info);
  if (!placed_) {
    // The first showing is centred over the main window; later ones open
    // where the dialog stood when it was last closed.
    placed_ = true;
    CentreOver(mainWindow_);
  }
  // Modal: the program's other windows take no input until it is closed.
  const HWND owner = mainWindow_;
  const bool ownerEnabled = owner != nullptr && IsWindowEnabled(owner);
  if (ownerEnabled) EnableWindow(owner, FALSE);
  closed_ = false;
  showing_ = true;
  ShowWindow(Handle(), SW_SHOW);
  SetForegroundWindow(Handle());
  SetFocus(BtnNo->Handle());
  RunModalLoop(closed_);
  // The owner is enabled before the dialog hides, so that it is the window
  // that becomes active again.
  if (ownerEnabled) EnableWindow(owner, TRUE);
  ShowWindow(Handle(), SW_HIDE);
  showing_ = false;
  if (owner != nullptr && IsWindow(owner)) SetForegroundWindow(owner);
}

bool TDlgs::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_COMMAND:
      if (reinterpret_cast<HWND>(lParam) == BtnNo->Handle() && HIWORD(wParam) == BN_CLICKED) {
        BtnNoClick(BtnNo->Handle());
      } else if (reinterpret_cast<HWND>(lParam) == Btnok->Handle() && HIWORD(wParam) == BN_CLICKED) {
        BtnokClick(Btnok->Handle());
      }
      // Escape (IDCANCEL) is bound to nothing: the dialog stays open.
      result = 0;
      return true;
    case WM_CLOSE:
      // The title bar's close button and the system's close key: as BtnNo.
      CloseModal();
      result = 0;
      return true;
    default:
      return false;
  }
}

}  // namespace eleve::win
