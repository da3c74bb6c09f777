#pragma once
// The main window `TForm2`: the window's controls and RunView (from
// MainWindowView) joined with the transfer run it owns; Start runs the start request.

#include "MainWindowView.h"
#include "TransferRun.h"

class TForm2 : public MainWindowView, public TransferRun {
 public:
  explicit TForm2(QWidget* parent = nullptr);

 protected:
  void closeEvent(QCloseEvent* event) override;
};
