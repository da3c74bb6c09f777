#include "Unit1.h"

#include <optional>

#include "GeneralErrorBox.h"
#include "LevelReport.h"
#include "ReportText.h"
#include "WatchedRun.h"

namespace eleve::win {

TForm2::TForm2() : MainWindowView(), TransferRun(static_cast<RunView&>(*this)) {}

TForm2::~TForm2() = default;

void TForm2::RzBitBtn1Click(HWND) {
  // A click that reaches a disabled button (a message queued before it was
  // disabled) starts nothing.
  if (startRequestRunning_ || !IsWindowEnabled(RzBitBtn1->Handle())) return;
  // A failure the run does not handle itself ends the start request and is
  // shown in the general error box; the window carries on. The run is
  // watched for the level report as the headless command watches its own.
  startRequestRunning_ = true;
  WatchedRun watched(*this, true);
  RunGuarded([&watched] { watched.Run(); });
  startRequestRunning_ = false;
  if (closeRequested_) {
    // The program ends: no report is opened for a window about to close.
    DestroyWindow(Handle());
    return;
  }
  // What the run (or the failure that stopped it) left to fix, if anything.
  if (const std::optional<LevelReport> findings = watched.Findings()) ShowTransferReport(*findings);
}

void TForm2::ShowTransferReport(const LevelReport& report) {
  if (transferReport_ == nullptr) transferReport_ = std::make_unique<ReportWindow>(Handle());
  // All of it: the window scrolls, where a terminal shows 20 lines a group.
  transferReport_->ShowReport(ReportText(report, 0));
}

bool TForm2::CloseAllowed() {
  // During a run the window stays on screen, showing the run go on to its
  // last student, and closes (ending the program) once the start request
  // has returned.
  if (startRequestRunning_) {
    closeRequested_ = true;
    return false;
  }
  return true;
}

}  // namespace eleve::win
