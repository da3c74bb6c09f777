#pragma once
// The main window `TForm2`: the window's controls and RunView (from
// MainWindowView) joined with the transfer run it owns; its Start button
// (`RzBitBtn1`) runs the start request.

#include "MainWindowView.h"
#include "TransferRun.h"

namespace eleve {

class TForm2 : public MainWindowView, public TransferRun {
 public:
  explicit TForm2(QWidget* parent = nullptr);

  // True from the press of Start until the start request has returned.
  bool StartRequestRunning() const { return startRequestRunning_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // The Start button's handler: runs the start request (TransferRun::Start);
  // a close asked for meanwhile is carried out once it has returned.
  void RzBitBtn1Click(QObject* Sender);

  bool startRequestRunning_ = false;
  bool closeRequested_ = false;
};

}  // namespace eleve
