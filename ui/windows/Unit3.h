#pragma once
// The message dialog `TDlgs` as a Windows window: the program's one window
// for telling the user that something went wrong (bold main text, hint line,
// error sign, Close), shown modally by MesOk.

#include <memory>
#include <string>

#include "BitmapButton.h"
#include "FormWindow.h"

namespace eleve::win {

class TDlgs : public FormWindow {
 public:
  // mainWindow: the window the dialog stands over, centred the first time it shows.
  explicit TDlgs(HWND mainWindow);

  HWND LabTitre;
  HWND LabInfo;
  std::unique_ptr<BitmapButton> Btnok;  // confirming button, never visible
  std::unique_ptr<BitmapButton> BtnNo;

  void BtnNoClick(HWND Sender);
  void BtnokClick(HWND Sender);

  // Title as the bold main text, FotmTitle as the caption (empty: the default
  // caption), Info as the hint line; shows the dialog modally and returns once
  // it has been closed.
  void MesOk(const std::string& Title, const std::string& FotmTitle, const std::string& Info);
  // True while MesOk shows the dialog.
  bool Showing() const { return showing_; }

 protected:
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  void CloseModal();

  HWND mainWindow_;
  Font titleFont_;
  bool placed_ = false;
  bool showing_ = false;
  bool closed_ = false;
};

}  // namespace eleve::win
