#pragma once
// The main window `TForm2`: the window's controls and RunView (from
// MainWindowView) joined with the transfer run it owns; its Start button
// (`RzBitBtn1`) runs the start request, after which the transfer report
// opens when it lists something to fix.

#include "MainWindowView.h"
#include "ReportWindow.h"
#include "TransferRun.h"

namespace eleve {

struct LevelReport;

class TForm2 : public MainWindowView, public TransferRun {
 public:
  explicit TForm2(QWidget* parent = nullptr);

  // True from the press of Start until the start request has returned.
  bool StartRequestRunning() const { return startRequestRunning_; }
  // The transfer report window; null until a run has opened it.
  ReportWindow* TransferReport() const { return transferReport_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // The Start button's handler: runs the start request (TransferRun::Start);
  // a close asked for meanwhile is carried out once it has returned.
  void RzBitBtn1Click(QObject* Sender);
  // Opens the report window on the whole report (made on first use).
  void ShowTransferReport(const LevelReport& report);

  ReportWindow* transferReport_ = nullptr;
  bool startRequestRunning_ = false;
  bool closeRequested_ = false;
};

}  // namespace eleve
