#pragma once
// The main window `TForm2` as a Windows window: the controls and RunView
// (from MainWindowView) joined with the transfer run it owns; its Start
// button (`RzBitBtn1`) runs the start request, after which the transfer
// report opens when it lists something to fix.

#include <memory>

#include "MainWindowView.h"
#include "ReportWindow.h"
#include "TransferRun.h"

namespace eleve {

struct LevelReport;

namespace win {

class TForm2 : public MainWindowView, public TransferRun {
 public:
  TForm2();
  ~TForm2() override;

  // True from the press of Start until the start request has returned.
  bool StartRequestRunning() const { return startRequestRunning_; }
  // The transfer report window; null until a run has opened it.
  ReportWindow* TransferReport() const { return transferReport_.get(); }

  // The Start button's handler: runs the start request (TransferRun::Start);
  // a close asked for meanwhile is carried out once it has returned.
  void RzBitBtn1Click(HWND Sender);

 protected:
  void StartClicked() override { RzBitBtn1Click(RzBitBtn1->Handle()); }
  bool CloseAllowed() override;

 private:
  // Opens the report window on the whole report (made on first use).
  void ShowTransferReport(const LevelReport& report);

  std::unique_ptr<ReportWindow> transferReport_;
  bool startRequestRunning_ = false;
  bool closeRequested_ = false;
};

}  // namespace win
}  // namespace eleve
