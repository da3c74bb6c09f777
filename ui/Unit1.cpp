#include "Unit1.h"

#include <QCloseEvent>

#include "GeneralErrorBox.h"

TForm2::TForm2(QWidget* parent) : MainWindowView(parent), TransferRun(static_cast<RunView&>(*this)) {
  // A failure the run does not handle itself ends the start request and is
  // shown in the general error box; the window carries on.
  connect(RzBitBtn1, &QPushButton::clicked, this,
          [this] { RunGuarded([this] { RzBitBtn1Click(RzBitBtn1); }); });
}

void TForm2::closeEvent(QCloseEvent* event) {
  // Closing is accepted without a question, also during a run: the run goes
  // on to its end and the event loop ends once the start request has returned.
  event->accept();
}
