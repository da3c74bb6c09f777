/*
 * Builds the report window from the measurements and texts in kReportForm, then shows and saves
 * whatever text it is given. The constructor makes the controls once, as children that Qt deletes
 * with the window, and registers those standing directly on it with the AnchorKeeper. ShowReport
 * may be called again and again: it replaces the text and brings the same window forward. Saving
 * runs from BtnSaveClick through the file dialog to SaveTo, which reads the text back from
 * MemReport, so the control holds the only copy.
 */
#include "ReportWindow.h"

#include <QDir>
#include <QSaveFile>
#include <QTextOption>

#include "common/DataError.h"
#include "FormLook.h"
#include "GeneralErrorBox.h"
#include "Pictures.h"
#include "ReportForm.h"

namespace eleve {

namespace {

// The form description's anchor values are handed to AnchorKeeper, so both sets must agree;
// changing one alone stops the build here.
static_assert(int(AnchorKeeper::Left) == kAnchorLeft && int(AnchorKeeper::Top) == kAnchorTop &&
              int(AnchorKeeper::Right) == kAnchorRight && int(AnchorKeeper::Bottom) == kAnchorBottom);

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

BitmapButton* FormButton(QWidget* parent, const FormControl& control) {
  auto* button = new BitmapButton(parent);
  button->setGeometry(ToQRect(control.box));
  button->setText(Text(control.text));
  return button;
}

}  // namespace

ReportWindow::ReportWindow(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      mainWindow_(mainWindow) {
  const ReportFormDescription& form = kReportForm;
  setWindowTitle(Text(form.caption));
  setLayoutDirection(Qt::RightToLeft);
  setFont(FormFont(kFormFontHeight));
  PaintBackground(this, ToQColor(kFormWhite));
  setModal(false);
  resize(form.clientWidth, form.clientHeight);
  setMinimumSize(form.minClientWidth, form.minClientHeight);
  anchors_ = new AnchorKeeper(this);

  Image1 = new QLabel(this);
  Image1->setGeometry(ToQRect(form.picture.box));
  Image1->setPixmap(TransferPicture());
  anchors_->Keep(Image1, form.picture.anchors);

  LabTitre = FormLabel(this, form.title, false);
  LabTitre->setFont(FormFont(kTitleFontHeight, true));
  SetTextColour(LabTitre, ToQColor(kFormTitle));
  anchors_->Keep(LabTitre, form.title.anchors);

  LabInfo = FormLabel(this, form.info, true);
  anchors_->Keep(LabInfo, form.info.anchors);

  Shape1 = new QWidget(this);
  Shape1->setGeometry(ToQRect(form.line.box));
  PaintBackground(Shape1, ToQColor(kFormLine));
  anchors_->Keep(Shape1, form.line.anchors);

  MemReport = new QPlainTextEdit(this);
  MemReport->setGeometry(ToQRect(form.text.box));
  MemReport->setReadOnly(true);
  // Must follow setReadOnly, which sets these flags itself and would leave out selecting by
  // keyboard.
  MemReport->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  MemReport->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  {
    // Every line reads right to left and stands against the right edge,
    // also those that start with a column or slot name in Latin letters
    // (BACBEFM1, N14), which the text's own direction would lay out from
    // the left.
    QTextOption option = MemReport->document()->defaultTextOption();
    option.setTextDirection(Qt::RightToLeft);
    // In right-to-left text Qt takes AlignRight to mean the left edge unless AlignAbsolute is
    // given with it.
    option.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    MemReport->document()->setDefaultTextOption(option);
  }
  anchors_->Keep(MemReport, form.text.anchors);

  Panel1 = new QWidget(this);
  Panel1->setGeometry(ToQRect(form.panel.box));
  PaintBackground(Panel1, ToQColor(kFormPanel));
  anchors_->AlignBottom(Panel1);

  BtnSave = FormButton(Panel1, form.save);
  // In a QDialog an auto-default button becomes the default while it has the focus. Save opts out,
  // so Close keeps that role.
  BtnSave->setAutoDefault(false);
  BtnClose = FormButton(Panel1, form.close);
  BtnClose->setAutoDefault(true);
  BtnClose->setDefault(true);

  // Keyboard order: the report, Save, Close.
  setTabOrder(MemReport, BtnSave);
  setTabOrder(BtnSave, BtnClose);

  SaveDialog1 = new QFileDialog(this);
  // Set before the dialog's other properties, as Qt asks for this option.
  SaveDialog1->setOption(QFileDialog::DontUseNativeDialog, true);
  SaveDialog1->setOption(QFileDialog::HideNameFilterDetails, true);
  SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
  SaveDialog1->setFileMode(QFileDialog::AnyFile);
  SaveDialog1->setNameFilter(Text(form.saveFilter));
  // A name typed without a suffix gets this one: "report" is saved as "report.txt".
  SaveDialog1->setDefaultSuffix(QStringLiteral("txt"));
  SaveDialog1->selectFile(Text(form.saveFileName));

  connect(BtnSave, &QPushButton::clicked, this, [this] { BtnSaveClick(BtnSave); });
  connect(BtnClose, &QPushButton::clicked, this, [this] { BtnCloseClick(BtnClose); });
}

void ReportWindow::ShowReport(const QString& text) {
  MemReport->setPlainText(text);
  if (!placed_) {
    // The first showing stands centred over the main window; later ones
    // where the user left it.
    placed_ = true;
    CentreOver(this, mainWindow_);
  }
  show();
  raise();
  activateWindow();
  MemReport->setFocus();
}

void ReportWindow::BtnSaveClick(QObject*) {
  if (SaveDialog1->exec() != QDialog::Accepted) return;
  const QStringList chosen = SaveDialog1->selectedFiles();
  if (chosen.isEmpty()) return;
  // SaveTo throws, and an exception must not travel through Qt's event loop; RunGuarded stops it
  // here and shows it.
  RunGuarded([&] { SaveTo(chosen.first()); });
}

// Closing only hides the window, as delete-on-close is not set; the text and position are kept for
// the next ShowReport.
void ReportWindow::BtnCloseClick(QObject*) { close(); }

void ReportWindow::SaveTo(const QString& path) const {
  // Written whole or not at all: a failure leaves an earlier file as it was.
  const QByteArray bytes = MemReport->toPlainText().toUtf8();
  // QSaveFile writes to a temporary file and puts it in place of path only on commit. Leaving this
  // function without a commit discards it.
  QSaveFile file(path);
  // The order matters: each step runs only if the one before succeeded. Comparing the count with
  // bytes.size() also catches a short write, before commit could replace the old file.
  if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) return;
  throw DataError(kReportForm.saveFailed + QDir::toNativeSeparators(path).toStdString() + " (" +
                  file.errorString().toStdString() + ")");
}

}  // namespace eleve
