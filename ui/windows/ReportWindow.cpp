#include "ReportWindow.h"

#include "common/DataError.h"
#include "FileDialogs.h"
#include "FormControls.h"
#include "FormFonts.h"
#include "FormScale.h"
#include "GeneralErrorBox.h"
#include "ReportForm.h"
#include "platform/windows/WideText.h"

namespace eleve::win {

namespace {

// The edit box shows lines ended by a carriage return and a line feed.
std::string WithSystemLineEnds(const std::string& text) {
  std::string shown;
  shown.reserve(text.size() + text.size() / 16);
  for (const char c : text) {
    if (c == '\n') shown += '\r';
    shown += c;
  }
  return shown;
}

}  // namespace

ReportWindow::ReportWindow(HWND mainWindow)
    : FormWindow(kReportForm.caption, WS_OVERLAPPEDWINDOW, mainWindow, kReportForm.clientWidth,
                 kReportForm.clientHeight),
      mainWindow_(mainWindow),
      titleFont_(TahomaFont(kTitleFontHeight, true)) {
  const ReportFormDescription& form = kReportForm;
  const HWND self = Handle();
  // The smallest client size, as an outer size.
  RECT minimum{0, 0, Scaled(form.minClientWidth), Scaled(form.minClientHeight)};
  AdjustWindowRectEx(&minimum, static_cast<DWORD>(GetWindowLongPtrW(self, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(self, GWL_EXSTYLE)));
  SetMinimumOuterSize(minimum.right - minimum.left, minimum.bottom - minimum.top);

  AddPicture(form.picture, TransferPicture());
  LabTitre = CreateLabel(self, form.title.text, titleFont_.Get(), false);
  Coloured(LabTitre, kFormTitle);
  Layout().Keep(LabTitre, ScaledRect(form.title.box), form.title.anchors);
  LabInfo = CreateLabel(self, form.info.text, FormFont(), true);
  Layout().Keep(LabInfo, ScaledRect(form.info.box), form.info.anchors);
  AddFill(form.line, kFormLine);

  // Read only and selectable; long lines wrap (no horizontal scrolling).
  // Every line reads right to left against the right edge, also those that
  // start with a column or slot name in Latin letters. The box itself is not
  // mirrored: its text runs in reading order, not in mirrored order.
  MemReport = CreateWindowExW(WS_EX_CLIENTEDGE | WS_EX_RTLREADING, L"EDIT", L"",
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY |
                                  ES_AUTOVSCROLL | ES_RIGHT,
                              0, 0, 0, 0, self, nullptr, GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(MemReport, GWL_EXSTYLE, GetWindowLongPtrW(MemReport, GWL_EXSTYLE) & ~WS_EX_LAYOUTRTL);
  SendMessageW(MemReport, WM_SETFONT, reinterpret_cast<WPARAM>(FormFont()), FALSE);
  Layout().Keep(MemReport, ScaledRect(form.text.box), form.text.anchors);

  AddPanel(form.panel);
  BtnSave = std::make_unique<BitmapButton>(self, form.save.text, FormFont(), Picture(), false);
  Layout().Keep(BtnSave->Handle(), PanelRect(form.save.box), kAnchorLeft | kAnchorBottom);
  BtnClose = std::make_unique<BitmapButton>(self, form.close.text, FormFont(), Picture(), true);
  Layout().Keep(BtnClose->Handle(), PanelRect(form.close.box), kAnchorLeft | kAnchorBottom);
  SetFirstFocus(MemReport);
}

void ReportWindow::ShowReport(const std::string& text) {
  text_ = text;
  SetWindowTextUtf8(MemReport, WithSystemLineEnds(text));
  if (!placed_) {
    // The first showing stands centred over the main window; later ones
    // where the user left it.
    placed_ = true;
    CentreOver(mainWindow_);
  }
  ShowWindow(Handle(), SW_SHOW);
  SetForegroundWindow(Handle());
  SetFocus(MemReport);
}

void ReportWindow::BtnSaveClick(HWND) {
  const std::optional<std::string> chosen =
      AskFileToSave(Handle(), kReportForm.saveFilter, kReportForm.saveFileName, L"txt");
  if (!chosen) return;
  RunGuarded([&] { SaveTo(*chosen); });
}

void ReportWindow::BtnCloseClick(HWND) { ShowWindow(Handle(), SW_HIDE); }

void ReportWindow::SaveTo(const std::string& path) const {
  // Written into a file beside it, then put in its place: a failure leaves
  // an earlier file as it was.
  const std::wstring target = platform::WideFromUtf8(path);
  const std::wstring temporary = target + L".part";
  DWORD error = ERROR_SUCCESS;
  const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = GetLastError();
  } else {
    DWORD written = 0;
    const bool whole = WriteFile(file, text_.data(), static_cast<DWORD>(text_.size()), &written, nullptr) &&
                       written == text_.size();
    if (!whole) error = GetLastError();
    CloseHandle(file);
    if (whole && !MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) error = GetLastError();
    if (error != ERROR_SUCCESS) DeleteFileW(temporary.c_str());
  }
  if (error == ERROR_SUCCESS) return;
  throw DataError(kReportForm.saveFailed + path + " (" + platform::SystemErrorText(error) + ")");
}

bool ReportWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_COMMAND: {
      const auto control = reinterpret_cast<HWND>(lParam);
      if (HIWORD(wParam) == BN_CLICKED && control == BtnSave->Handle()) BtnSaveClick(control);
      if (HIWORD(wParam) == BN_CLICKED && control == BtnClose->Handle()) BtnCloseClick(control);
      if (LOWORD(wParam) == IDCANCEL && control == nullptr) BtnCloseClick(nullptr);  // Escape
      result = 0;
      return true;
    }
    case WM_CLOSE:
      // Hidden, not destroyed: the next report opens where this one stood.
      BtnCloseClick(nullptr);
      result = 0;
      return true;
    default:
      return false;
  }
}

}  // namespace eleve::win
