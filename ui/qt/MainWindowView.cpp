#include "MainWindowView.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "FormLook.h"
#include "LoginDialog.h"
#include "MainForm.h"
#include "Pictures.h"
#include "RememberedLogin.h"
#include "Unit3.h"

namespace eleve {

namespace {

const QColor kWhite = ToQColor(kFormWhite);
const QColor kPanelColour = ToQColor(kFormPanel);
const QColor kTitleColour = ToQColor(kFormTitle);
const QColor kLineColour = ToQColor(kFormLine);

constexpr const MainFormDescription& kForm = kMainForm;

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

QString MainWindowView::TargetFilter() { return Text(kForm.targetFilter); }
QString MainWindowView::SourceFilter() { return Text(kForm.sourceFilter); }

MainWindowView::MainWindowView(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle(Text(kForm.caption));
  setLayoutDirection(Qt::RightToLeft);
  setFont(FormFont(kFormFontHeight));
  PaintBackground(this, kWhite);
  resize(kForm.clientWidth, kForm.clientHeight);
  setMinimumSize(kForm.minOuterWidth, kForm.minOuterHeight);
  anchors_ = new AnchorKeeper(this);

  Image1 = new QLabel(this);
  Image1->setGeometry(ToQRect(kForm.Image1.box));
  Image1->setPixmap(TransferPicture());
  anchors_->Keep(Image1, kForm.Image1.anchors);

  Label1 = new AutoSizeLabel(this);
  Label1->setGeometry(ToQRect(kForm.Label1.box));
  Label1->setFont(FormFont(kTitleFontHeight, true));
  SetTextColour(Label1, kTitleColour);
  Label1->SetCaption(Text(kForm.Label1.text));
  // Sized to its text, the label keeps its distance to the right edge.
  anchors_->Keep(Label1, kForm.Label1.anchors);

  Label2 = FormLabel(this, kForm.Label2, true);
  anchors_->Keep(Label2, kForm.Label2.anchors);

  Shape1 = new QWidget(this);
  Shape1->setGeometry(ToQRect(kForm.Shape1.box));
  PaintBackground(Shape1, kLineColour);
  anchors_->Keep(Shape1, kForm.Shape1.anchors);

  Label5 = FormLabel(this, kForm.Label5, false);
  anchors_->Keep(Label5, kForm.Label5.anchors);

  EdtEtbCode = new FormEdit(this);
  EdtEtbCode->setGeometry(ToQRect(kForm.EdtEtbCode.box));
  EdtEtbCode->setMaxLength(kForm.schoolCodeMaxLength);
  EdtEtbCode->setText(Text(kForm.EdtEtbCode.text));
  anchors_->Keep(EdtEtbCode, kForm.EdtEtbCode.anchors);

  Label3 = FormLabel(this, kForm.Label3, false);
  anchors_->Keep(Label3, kForm.Label3.anchors);

  EdtPed = new PathEdit(this);
  EdtPed->setGeometry(ToQRect(kForm.EdtPed.box));
  EdtPed->setText(Text(kForm.EdtPed.text));
  anchors_->Keep(EdtPed, kForm.EdtPed.anchors);

  Label4 = FormLabel(this, kForm.Label4, false);
  anchors_->Keep(Label4, kForm.Label4.anchors);

  EdtOrient = new PathEdit(this);
  EdtOrient->setGeometry(ToQRect(kForm.EdtOrient.box));
  EdtOrient->setText(Text(kForm.EdtOrient.text));
  anchors_->Keep(EdtOrient, kForm.EdtOrient.anchors);

  LabProgress = new AutoSizeLabel(this);
  LabProgress->setGeometry(ToQRect(kForm.LabProgress.box));
  LabProgress->SetCaption(Text(kForm.LabProgress.text));
  anchors_->Keep(LabProgress, kForm.LabProgress.anchors);

  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setGeometry(ToQRect(kForm.ProgressBar1.box));
  ProgressBar1->setOrientation(Qt::Horizontal);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
  // The bar is no text: it fills from the left as the system's bar does in a
  // right-to-left window, and an empty bar shows no chunk at all.
  ProgressBar1->setLayoutDirection(Qt::LeftToRight);
  ProgressBar1->setFocusPolicy(Qt::NoFocus);
  anchors_->Keep(ProgressBar1, kForm.ProgressBar1.anchors);

  Panel1 = new QWidget(this);
  Panel1->setGeometry(ToQRect(kForm.Panel1.box));
  PaintBackground(Panel1, kPanelColour);
  anchors_->AlignBottom(Panel1);

  // The version mark fits its text, keeping its right edge, so that a font
  // wider than Tahoma does not cut it off.
  Label6 = new AutoSizeLabel(Panel1);
  Label6->setGeometry(ToQRect(kForm.Label6.box));
  Label6->setFont(FormFont(kForm.versionFontHeight));
  Label6->SetCaption(Text(kForm.Label6.text));
  Label6->setEnabled(false);

  RzBitBtn1 = new BitmapButton(Panel1);
  RzBitBtn1->setGeometry(ToQRect(kForm.RzBitBtn1.box));
  RzBitBtn1->setText(Text(kForm.RzBitBtn1.text));
  RzBitBtn1->SetPictureStrip(StartStrip());

  RzBitBtn2 = new BitmapButton(Panel1);
  RzBitBtn2->setGeometry(ToQRect(kForm.RzBitBtn2.box));
  RzBitBtn2->setText(Text(kForm.RzBitBtn2.text));
  RzBitBtn2->SetPictureStrip(CloseStrip());

  // Keyboard order: school code, source path, target path, Start, Close.
  setTabOrder(EdtEtbCode, EdtPed);
  setTabOrder(EdtPed, EdtOrient);
  setTabOrder(EdtOrient, RzBitBtn1);
  setTabOrder(RzBitBtn1, RzBitBtn2);
  EdtEtbCode->setFocus();

  OpenDialog1 = new QFileDialog(this);
  OpenDialog1->setOption(QFileDialog::DontUseNativeDialog, true);
  OpenDialog1->setOption(QFileDialog::HideNameFilterDetails, true);
  OpenDialog1->setOption(QFileDialog::ReadOnly, false);
  OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
  OpenDialog1->setFileMode(QFileDialog::AnyFile);
  OpenDialog1->setNameFilter(TargetFilter());

  connect(EdtPed->Button(), &QToolButton::clicked, this, [this] { EdtPedButtonClick(EdtPed); });
  connect(EdtOrient->Button(), &QToolButton::clicked, this,
          [this] { EdtOrientButtonClick(EdtOrient); });
  connect(RzBitBtn2, &QPushButton::clicked, this, [this] { RzBitBtn2Click(RzBitBtn2); });
}

void MainWindowView::SetDlgs(TDlgs* dlgs) { dlgs_ = dlgs; }

TDlgs* MainWindowView::Dlgs() {
  if (dlgs_ == nullptr) dlgs_ = new TDlgs(this);
  return dlgs_;
}

void MainWindowView::EdtOrientButtonClick(QObject*) { Browse(EdtOrient, TargetFilter()); }

void MainWindowView::EdtPedButtonClick(QObject*) { Browse(EdtPed, SourceFilter()); }

void MainWindowView::RzBitBtn2Click(QObject*) { close(); }

void MainWindowView::Browse(QLineEdit* box, const QString& filter) {
  OpenDialog1->setNameFilter(filter);
  // The dialog offers the last file chosen through either box.
  if (!lastChosenFile_.isEmpty()) OpenDialog1->selectFile(lastChosenFile_);
  if (OpenDialog1->exec() != QDialog::Accepted) return;
  const QStringList chosen = OpenDialog1->selectedFiles();
  if (chosen.isEmpty()) return;
  lastChosenFile_ = chosen.first();
  box->setText(QDir::toNativeSeparators(lastChosenFile_));
}

std::string MainWindowView::GetTargetPath() { return EdtOrient->text().toStdString(); }
std::string MainWindowView::GetSourcePath() { return EdtPed->text().toStdString(); }
std::string MainWindowView::GetSchoolCode() { return EdtEtbCode->text().toStdString(); }

void MainWindowView::ShowMessage(const std::string& Title, const std::string& FotmTitle,
                                 const std::string& Info) {
  Dlgs()->MesOk(QString::fromStdString(Title), QString::fromStdString(FotmTitle),
                QString::fromStdString(Info));
}

void MainWindowView::FocusIfPossible(QWidget* w) {
  // The box takes the focus only when it and every container up to the
  // window are visible and enabled.
  if (w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus) w->setFocus();
}

void MainWindowView::FocusTargetPath() { FocusIfPossible(EdtOrient); }
void MainWindowView::FocusSourcePath() { FocusIfPossible(EdtPed); }

void MainWindowView::SetStatusText(const std::string& text) {
  LabProgress->SetCaption(QString::fromStdString(text));
}

void MainWindowView::SetProgressMax(int maximum) {
  // A bar whose range is empty would show Qt's busy animation; an empty bar
  // is what a run without students should show.
  ProgressBar1->setRange(0, std::max(maximum, 0) == 0 ? 1 : maximum);
  if (maximum <= 0) ProgressBar1->setValue(0);
}

void MainWindowView::SetProgressPosition(int position) {
  ProgressBar1->setValue(std::clamp(position, ProgressBar1->minimum(), ProgressBar1->maximum()));
}

void MainWindowView::StepProgress() {
  // More students than counted leave the bar full.
  ProgressBar1->setValue(std::min(ProgressBar1->value() + 1, ProgressBar1->maximum()));
}

void MainWindowView::SetStartEnabled(bool enabled) { RzBitBtn1->setEnabled(enabled); }

void MainWindowView::ProcessPendingEvents() { QCoreApplication::processEvents(); }

std::optional<SourceLogin> MainWindowView::RememberedSourceLogin() { return RememberedLogin(); }

std::optional<SourceLogin> MainWindowView::AskSourceLogin(const std::string& userName, bool /*again*/) {
  // The remember box is offered only where the system would keep the password.
  if (login_ == nullptr) login_ = new LoginDialog(this, CanRememberLogin());
  std::optional<SourceLogin> login = login_->Ask(QString::fromStdString(userName));
  rememberTyped_ = login.has_value() && login_->RememberChecked();
  return login;
}

void MainWindowView::SourceLoginAccepted(const SourceLogin& login) {
  // Only a password the server has just accepted is remembered.
  if (rememberTyped_) RememberLogin(login);
  rememberTyped_ = false;
}

void MainWindowView::ForgetSourceLogin() { ForgetRememberedLogin(); }

void MainWindowView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!centred_ && !isMaximized() && !isMinimized()) {
    // Centred on the desktop the first time, never left of or above its corner.
    centred_ = true;
    if (QScreen* screen = this->screen()) {
      const QRect desktop = screen->availableGeometry();
      const QSize outer = frameGeometry().size();
      move(std::max(desktop.x(), desktop.x() + (desktop.width() - outer.width()) / 2),
           std::max(desktop.y(), desktop.y() + (desktop.height() - outer.height()) / 2));
    }
  }
  KeepOuterMinimum();
}

void MainWindowView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  KeepOuterMinimum();
}

void MainWindowView::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  KeepOuterMinimum();
}

void MainWindowView::KeepOuterMinimum() {
  // The smallest size counts the frame; it is known only once the window is shown.
  const QSize frame = frameGeometry().size() - geometry().size();
  const QSize minimum(std::max(0, kForm.minOuterWidth - frame.width()),
                      std::max(0, kForm.minOuterHeight - frame.height()));
  if (minimum != minimumSize()) setMinimumSize(minimum);
}

}  // namespace eleve
