#include "Unit1.h"

#include <QCloseEvent>

#include "GeneralErrorBox.h"

namespace eleve {

TForm2::TForm2(QWidget* parent) : MainWindowView(parent), TransferRun(static_cast<RunView&>(*this)) {
  connect(RzBitBtn1, &QPushButton::clicked, this, [this] { RzBitBtn1Click(RzBitBtn1); });
}

void TForm2::RzBitBtn1Click(QObject* /*Sender*/) {
  // A failure the run does not handle itself ends the start request and is
  // shown in the general error box (RunGuarded lets nothing through); the
  // window carries on.
  startRequestRunning_ = true;
  RunGuarded([this] { Start(); });
  startRequestRunning_ = false;
  if (closeRequested_) close();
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
  event->accept();
}

}  // namespace eleve
