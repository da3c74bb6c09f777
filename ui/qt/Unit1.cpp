#include "Unit1.h"

#include <QCloseEvent>
#include <optional>

#include "GeneralErrorBox.h"
#include "LevelReport.h"
#include "ReportText.h"
#include "WatchedRun.h"

namespace eleve {

TForm2::TForm2(QWidget* parent) : MainWindowView(parent), TransferRun(static_cast<RunView&>(*this)) {
  connect(RzBitBtn1, &QPushButton::clicked, this, [this] { RzBitBtn1Click(RzBitBtn1); });
}

void TForm2::RzBitBtn1Click(QObject* /*Sender*/) {
  // A failure the run does not handle itself ends the start request and is
  // shown in the general error box (RunGuarded lets nothing through); the
  // window carries on. The run is watched for the level report as the
  // headless command watches its own.
  startRequestRunning_ = true;
  WatchedRun watched(*this, true);
  RunGuarded([&watched] { watched.Run(); });
  startRequestRunning_ = false;
  if (closeRequested_) {
    // The program ends: no report is opened for a window about to close.
    close();
    return;
  }
  // What the run (or the failure that stopped it) left to fix, if anything.
  if (const std::optional<LevelReport> findings = watched.Findings()) ShowTransferReport(*findings);
}

void TForm2::ShowTransferReport(const LevelReport& report) {
  if (transferReport_ == nullptr) transferReport_ = new ReportWindow(this);
  // All of it: the window scrolls, where a terminal shows 20 lines a group.
  transferReport_->ShowReport(QString::fromStdString(ReportText(report, 0)));
}

void TForm2::closeEvent(QCloseEvent* event) {
  // Closing is accepted without a question. During a run the window stays on
  // screen, showing the run go on to its last student, and closes (ending
  // the program) as soon as the start request has returned.
  if (startRequestRunning_) {
    closeRequested_ = true;
    event->ignore();
    return;
  }
  // The report window, the main window's child, is hidden with it and ends
  // nothing: it is no primary window that would keep the event loop going.
  event->accept();
}

}  // namespace eleve
