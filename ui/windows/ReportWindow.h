#pragma once
// The transfer report window as a Windows window: the whole report of a run,
// as the headless command words it, in scrollable, selectable right-to-left
// text over the main window, not modal, with Save (a UTF-8 text file) and Close.

#include <memory>
#include <string>

#include "BitmapButton.h"
#include "FormWindow.h"

namespace eleve::win {

class ReportWindow : public FormWindow {
 public:
  // mainWindow: the window it stands over; it goes with it.
  explicit ReportWindow(HWND mainWindow);

  HWND LabTitre;
  HWND LabInfo;
  HWND MemReport;  // the report, read only
  std::unique_ptr<BitmapButton> BtnSave;
  std::unique_ptr<BitmapButton> BtnClose;

  // Shows text, centred over the main window the first time, and returns at
  // once: the window is not modal.
  void ShowReport(const std::string& text);
  // The text shown, as given.
  const std::string& Text() const { return text_; }

  // Save: asks for a file and writes the text shown into it as UTF-8; a file
  // that cannot be written is reported in the general error box. A
  // cancelled dialog writes nothing.
  void BtnSaveClick(HWND Sender);
  void BtnCloseClick(HWND Sender);
  // Writes the text shown into path, whole or not at all; DataError when it cannot.
  void SaveTo(const std::string& path) const;

 protected:
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  HWND mainWindow_;
  Font titleFont_;
  std::string text_;
  bool placed_ = false;
};

}  // namespace eleve::win
