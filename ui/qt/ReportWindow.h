#pragma once
// The transfer report window: the whole report of a run, as the headless
// command words it, in scrollable, selectable right-to-left text over the
// main window, not modal, with Save (a UTF-8 text file) and Close.

#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QString>
#include <QWidget>

#include "AnchorKeeper.h"
#include "BitmapButton.h"

namespace eleve {

class ReportWindow : public QDialog {
 public:
  // mainWindow: the window it stands over; it goes with it.
  explicit ReportWindow(QWidget* mainWindow);

  QLabel* Image1;
  QLabel* LabTitre;
  QLabel* LabInfo;
  QWidget* Shape1;
  QPlainTextEdit* MemReport;  // the report, read only
  QWidget* Panel1;
  BitmapButton* BtnSave;
  BitmapButton* BtnClose;
  QFileDialog* SaveDialog1;  // the save dialog Save opens

  // Shows text, centred over the main window the first time, and returns at
  // once: the window is not modal.
  void ShowReport(const QString& text);

  // Save: asks for a file through SaveDialog1 and writes the text shown into
  // it as UTF-8; a file that cannot be written is reported in the general
  // error box. A cancelled dialog writes nothing.
  void BtnSaveClick(QObject* Sender);
  void BtnCloseClick(QObject* Sender);

 private:
  // Writes the text shown into path; DataError when it cannot.
  void SaveTo(const QString& path) const;

  QWidget* mainWindow_;
  AnchorKeeper* anchors_;
  bool placed_ = false;
};

}  // namespace eleve
