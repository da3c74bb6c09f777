#pragma once
// The message dialog `TDlgs`: the program's one window for telling the user
// that something went wrong (bold main text, hint line, error sign, Close).

#include <QDialog>
#include <QLabel>
#include <QString>
#include <QWidget>

#include "BitmapButton.h"

namespace eleve {

class TDlgs : public QDialog {
 public:
  // mainWindow: the window the dialog is centred over the first time it shows.
  explicit TDlgs(QWidget* mainWindow);

  QWidget* Panel1;
  BitmapButton* Btnok;  // confirming button, never visible
  BitmapButton* BtnNo;
  QLabel* Image1;
  QLabel* LabTitre;
  QLabel* LabInfo;

  void BtnNoClick(QObject* Sender);
  void BtnokClick(QObject* Sender);

  // Title as the bold main text, FotmTitle as the caption (empty: the default
  // caption), Info as the hint line; shows the dialog modally and returns once
  // it has been closed.
  void MesOk(const QString& Title, const QString& FotmTitle, const QString& Info);

  static QString DefaultCaption();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void PlaceFirstTime();

  QWidget* mainWindow_;
  bool placed_ = false;
};

}  // namespace eleve
