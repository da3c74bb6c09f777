#include "Unit3.h"

#include <QKeyEvent>

#include "DialogForm.h"
#include "FormLook.h"
#include "Pictures.h"

namespace eleve {

namespace {

const QColor kWhite = ToQColor(kFormWhite);
const QColor kPanelColour = ToQColor(kFormPanel);
const QColor kTitleColour = ToQColor(kFormTitle);

}  // namespace

QString TDlgs::DefaultCaption() { return QString::fromUtf8(kDialogForm.defaultCaption); }

TDlgs::TDlgs(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint),
      mainWindow_(mainWindow) {
  setLayoutDirection(Qt::RightToLeft);
  setFont(FormFont(kFormFontHeight));
  PaintBackground(this, kWhite);
  setWindowTitle(DefaultCaption());
  setFixedSize(kDialogForm.clientWidth, kDialogForm.clientHeight);
  setModal(true);

  Panel1 = new QWidget(this);
  Panel1->setGeometry(ToQRect(kDialogForm.Panel1.box));
  PaintBackground(Panel1, kPanelColour);

  Btnok = new BitmapButton(Panel1);
  Btnok->setGeometry(ToQRect(kDialogForm.Btnok.box));
  Btnok->setText(QString::fromUtf8(kDialogForm.Btnok.text));
  Btnok->setVisible(false);
  Btnok->setAutoDefault(false);

  BtnNo = new BitmapButton(Panel1);
  BtnNo->setGeometry(ToQRect(kDialogForm.BtnNo.box));
  BtnNo->setText(QString::fromUtf8(kDialogForm.BtnNo.text));
  BtnNo->setAutoDefault(true);
  BtnNo->setDefault(true);

  Image1 = new QLabel(this);
  Image1->setGeometry(ToQRect(kDialogForm.Image1.box));
  Image1->setPixmap(ErrorSignPicture());

  // The two texts come from the callers (failure texts among them): shown as
  // they stand, never as markup.
  LabTitre = new QLabel(this);
  LabTitre->setTextFormat(Qt::PlainText);
  LabTitre->setGeometry(ToQRect(kDialogForm.LabTitre.box));
  LabTitre->setWordWrap(true);
  LabTitre->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  LabTitre->setFont(FormFont(kTitleFontHeight, true));
  SetTextColour(LabTitre, kTitleColour);

  LabInfo = new QLabel(this);
  LabInfo->setTextFormat(Qt::PlainText);
  LabInfo->setGeometry(ToQRect(kDialogForm.LabInfo.box));
  LabInfo->setWordWrap(true);
  LabInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  // Btnok is hidden, so BtnNo is the one control that takes the focus.
  setTabOrder(Btnok, BtnNo);
  BtnNo->setFocus();

  connect(BtnNo, &QPushButton::clicked, this, [this] { BtnNoClick(BtnNo); });
  connect(Btnok, &QPushButton::clicked, this, [this] { BtnokClick(Btnok); });
}

void TDlgs::BtnNoClick(QObject*) { done(QDialog::Rejected); }

void TDlgs::BtnokClick(QObject*) { done(QDialog::Accepted); }

void TDlgs::MesOk(const QString& Title, const QString& FotmTitle, const QString& Info) {
  LabTitre->setText(Title);
  setWindowTitle(FotmTitle.isEmpty() ? DefaultCaption() : FotmTitle);
  LabInfo->setText(Info);
  PlaceFirstTime();
  BtnNo->setFocus();
  exec();
}

void TDlgs::keyPressEvent(QKeyEvent* event) {
  // No key is bound to cancel: Escape leaves the dialog open.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TDlgs::PlaceFirstTime() {
  // The first showing is centred over the main window; later ones open where
  // the dialog stood when it was last closed.
  if (placed_) return;
  placed_ = true;
  CentreOver(this, mainWindow_);
}

}  // namespace eleve
