/*
 * Builds the transfer window at fixed pixel positions and lets its callers work with it through
 * plain strings and numbers. The constructor creates the controls, registers those that follow the
 * window's size with the AnchorKeeper, and connects the folder buttons and Close. Both folder
 * buttons end in Browse, which shares one file dialog and one remembered file between the two path
 * boxes. During a run the caller sets the range of the progress bar, then moves it and the status
 * text, and calls ProcessPendingEvents to let the window react.
 */
#include "MainWindowView.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "FormLook.h"
#include "Pictures.h"
#include "Unit3.h"

namespace eleve {

namespace {

const QColor kWhite = ToQColor(kFormWhite);
const QColor kPanelColour = ToQColor(kFormPanel);
const QColor kTitleColour = ToQColor(kFormTitle);
const QColor kLineColour = ToQColor(kFormLine);

// These four repeat the numbers of kMainForm in MainForm.h, as do the boxes in the constructor; a
// change to the layout has to be made in both places.
constexpr int kClientWidth = 439;
constexpr int kClientHeight = 367;
constexpr int kOuterMinWidth = 300;
constexpr int kOuterMinHeight = 355;

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// A label of fixed size whose text stands against its right edge.
QLabel* FixedLabel(QWidget* parent, const QRect& geometry, const char* caption, bool wrap) {
  auto* label = new QLabel(parent);
  // Plain text keeps Qt from reading markup into a caption.
  label->setTextFormat(Qt::PlainText);
  label->setGeometry(geometry);
  label->setText(Text(caption));
  label->setWordWrap(wrap);
  // Qt mirrors AlignLeft in a right-to-left widget, so this puts the text against the right edge;
  // only AlignAbsolute would make left mean left.
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

}  // namespace

// Each bracketed pair accepts either case of a letter, so the pattern matches ELEVE.DB and
// eleve.db alike.
QString MainWindowView::TargetFilter() { return Text("eleve.db ([eE][lL][eE][vV][eE].[dD][bB])"); }
QString MainWindowView::SourceFilter() { return Text("*.Ib (*.[iI][bB])"); }

MainWindowView::MainWindowView(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle(Text("نقل المعطيات .."));
  // The child controls inherit this direction. It mirrors their text alignment but not the
  // coordinates given to setGeometry, which still count from the left.
  setLayoutDirection(Qt::RightToLeft);
  setFont(FormFont(11));
  PaintBackground(this, kWhite);
  // The boxes below are measured for this size: the picture, for instance, ends at 383 + 48 = 431,
  // 8 pixels short of the right edge at 439.
  resize(kClientWidth, kClientHeight);
  // A first value only: it applies to the client area, and KeepOuterMinimum takes the frame off it
  // once the window is shown.
  setMinimumSize(kOuterMinWidth, kOuterMinHeight);
  anchors_ = new AnchorKeeper(this);
  const int spread = AnchorKeeper::Left | AnchorKeeper::Top | AnchorKeeper::Right;

  Image1 = new QLabel(this);
  Image1->setGeometry(383, 16, 48, 48);
  Image1->setPixmap(TransferPicture());
  anchors_->Keep(Image1, AnchorKeeper::Top | AnchorKeeper::Right);

  Label1 = new AutoSizeLabel(this);
  Label1->setGeometry(51, 16, 315, 18);
  Label1->setFont(FormFont(15, true));
  SetTextColour(Label1, kTitleColour);
  Label1->SetCaption(Text("نقل المعطيات الى برنامج تسييرعملية التوجيه"));
  // Sized to its text, the label keeps its distance to the right edge.
  anchors_->Keep(Label1, AnchorKeeper::Top | AnchorKeeper::Right);

  Label2 = FixedLabel(this, QRect(22, 40, 344, 38),
                      "سيقوم البرنامج بنقل معطيات التلاميذ من برنامج rorirodiz الى برنامج تسيير "
                      "عملية التوجيه لذى الرجاء التأكد من مسار قاعدة المعطيات",
                      true);
  anchors_->Keep(Label2, spread);

  Shape1 = new QWidget(this);
  Shape1->setGeometry(24, 81, 387, 1);
  PaintBackground(Shape1, kLineColour);
  anchors_->Keep(Shape1, spread);

  Label5 = FixedLabel(this, QRect(24, 94, 383, 13), "رمز المتوسطة في برنامج تسيير عملية التوجيه",
                      false);
  anchors_->Keep(Label5, spread);

  EdtEtbCode = new FormEdit(this);
  EdtEtbCode->setGeometry(21, 113, 394, 21);
  EdtEtbCode->setMaxLength(15);
  EdtEtbCode->setText(Text("00000"));
  anchors_->Keep(EdtEtbCode, spread);

  Label3 = FixedLabel(this, QRect(26, 134, 389, 13), "مسار قاعدة rorirodiz", false);
  anchors_->Keep(Label3, spread);

  EdtPed = new PathEdit(this);
  EdtPed->setGeometry(21, 150, 394, 21);
  EdtPed->setText(Text("C:\\KORVAN3\\data.ib"));
  anchors_->Keep(EdtPed, spread);

  Label4 = FixedLabel(this, QRect(27, 182, 388, 13), "مسار قاعدة تسير  عملية التوجيه", false);
  anchors_->Keep(Label4, spread);

  EdtOrient = new PathEdit(this);
  EdtOrient->setGeometry(21, 199, 394, 21);
  EdtOrient->setText(Text("C:\\BD_VUVO\\ELEVE.DB"));
  anchors_->Keep(EdtOrient, spread);

  LabProgress = new AutoSizeLabel(this);
  LabProgress->setGeometry(222, 256, 193, 13);
  LabProgress->SetCaption(Text("جاهز .. للبدء في العمل إظغط على زر البدء"));
  anchors_->Keep(LabProgress, AnchorKeeper::Top | AnchorKeeper::Right);

  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setGeometry(27, 272, 388, 17);
  ProgressBar1->setOrientation(Qt::Horizontal);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
  // The bar is no text: it fills from the left as the system's bar does in a
  // right-to-left window, and an empty bar shows no chunk at all.
  ProgressBar1->setLayoutDirection(Qt::LeftToRight);
  ProgressBar1->setFocusPolicy(Qt::NoFocus);
  anchors_->Keep(ProgressBar1, spread);

  Panel1 = new QWidget(this);
  // 324 + 43 = 367, so the strip ends exactly at the bottom of the client area.
  Panel1->setGeometry(0, 324, kClientWidth, 43);
  PaintBackground(Panel1, kPanelColour);
  anchors_->AlignBottom(Panel1);

  // The version mark fits its text, keeping its right edge, so that a font
  // wider than Tahoma does not cut it off.
  Label6 = new AutoSizeLabel(Panel1);
  // Coordinates count from the panel's corner, not the window's: 15 here is 324 + 15 = 339 in the
  // window.
  Label6->setGeometry(396, 15, 35, 10);
  Label6->setFont(FormFont(8));
  Label6->SetCaption(Text("الاصدار 1.1"));
  // Disabling the label makes the style draw its text greyed.
  Label6->setEnabled(false);

  RzBitBtn1 = new BitmapButton(Panel1);
  RzBitBtn1->setGeometry(123, 6, 87, 28);
  RzBitBtn1->setText(Text("البدء"));
  RzBitBtn1->SetPictureStrip(StartStrip());

  RzBitBtn2 = new BitmapButton(Panel1);
  RzBitBtn2->setGeometry(19, 6, 87, 28);
  RzBitBtn2->setText(Text("إغلاق"));
  RzBitBtn2->SetPictureStrip(CloseStrip());

  // Keyboard order: school code, source path, target path, Start, Close.
  setTabOrder(EdtEtbCode, EdtPed);
  // Each call puts its second widget directly after its first, so the calls have to follow the
  // chain from front to back.
  setTabOrder(EdtPed, EdtOrient);
  setTabOrder(EdtOrient, RzBitBtn1);
  setTabOrder(RzBitBtn1, RzBitBtn2);
  // The window is not visible yet; Qt remembers the choice and gives the box the focus when the
  // window becomes active.
  EdtEtbCode->setFocus();

  OpenDialog1 = new QFileDialog(this);
  OpenDialog1->setOption(QFileDialog::DontUseNativeDialog, true);
  OpenDialog1->setOption(QFileDialog::HideNameFilterDetails, true);
  OpenDialog1->setOption(QFileDialog::ReadOnly, false);
  OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
  // AnyFile also accepts a name that does not exist, so a chosen path does not prove that there is
  // a file.
  OpenDialog1->setFileMode(QFileDialog::AnyFile);
  OpenDialog1->setNameFilter(TargetFilter());

  connect(EdtPed->Button(), &QToolButton::clicked, this, [this] { EdtPedButtonClick(EdtPed); });
  connect(EdtOrient->Button(), &QToolButton::clicked, this,
          [this] { EdtOrientButtonClick(EdtOrient); });
  connect(RzBitBtn2, &QPushButton::clicked, this, [this] { RzBitBtn2Click(RzBitBtn2); });
}

// Only stores the pointer; after a null, the next call of Dlgs creates a dialog of its own.
void MainWindowView::SetDlgs(TDlgs* dlgs) { dlgs_ = dlgs; }

// The message dialog is created on first use, unless SetDlgs has supplied one before that.
TDlgs* MainWindowView::Dlgs() {
  if (dlgs_ == nullptr) dlgs_ = new TDlgs(this);
  return dlgs_;
}

void MainWindowView::EdtOrientButtonClick(QObject*) { Browse(EdtOrient, TargetFilter()); }

void MainWindowView::EdtPedButtonClick(QObject*) { Browse(EdtPed, SourceFilter()); }

void MainWindowView::RzBitBtn2Click(QObject*) { close(); }

void MainWindowView::Browse(QLineEdit* box, const QString& filter) {
  // The dialog is shared, so it may still carry the other box's filter from its last use.
  OpenDialog1->setNameFilter(filter);
  // The dialog offers the last file chosen through either box.
  if (!lastChosenFile_.isEmpty()) OpenDialog1->selectFile(lastChosenFile_);
  // Cancelling leaves both the box and the remembered file as they were.
  if (OpenDialog1->exec() != QDialog::Accepted) return;
  const QStringList chosen = OpenDialog1->selectedFiles();
  if (chosen.isEmpty()) return;
  lastChosenFile_ = chosen.first();
  // Qt returns paths with forward slashes. On Windows C:/BD_VUVO/ELEVE.DB appears in the box with
  // backslashes, while lastChosenFile_ keeps Qt's form for selectFile.
  box->setText(QDir::toNativeSeparators(lastChosenFile_));
}

// The three getters return the text as it stands in the box, untrimmed and unchecked, in UTF-8
// whatever the system's locale.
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

// Qt keeps the current position if it fits the new range: a bar at 40 still shows 40 after a call
// with 100. A new run therefore has to set its start position as well.
void MainWindowView::SetProgressMax(int maximum) {
  // A bar whose range is empty would show Qt's busy animation; an empty bar
  // is what a run without students should show.
  ProgressBar1->setRange(0, std::max(maximum, 0) == 0 ? 1 : maximum);
  // With the substitute range 0 to 1, a position of 1 left from before would show as a full bar.
  if (maximum <= 0) ProgressBar1->setValue(0);
}

// QProgressBar ignores a value outside its range, so without the clamp 250 on a bar of 200 would
// leave the old position instead of filling it. The range has to be set first, because the clamp
// uses the one in force.
void MainWindowView::SetProgressPosition(int position) {
  ProgressBar1->setValue(std::clamp(position, ProgressBar1->minimum(), ProgressBar1->maximum()));
}

void MainWindowView::StepProgress() {
  // More students than counted leave the bar full.
  ProgressBar1->setValue(std::min(ProgressBar1->value() + 1, ProgressBar1->maximum()));
}

// A disabled button emits no clicks, so disabling it during a run keeps ProcessPendingEvents from
// delivering a second start.
void MainWindowView::SetStartEnabled(bool enabled) { RzBitBtn1->setEnabled(enabled); }

// Delivers user input as well as repaints, so handlers of this window, Close included, can run
// inside the caller's loop before this returns.
void MainWindowView::ProcessPendingEvents() { QCoreApplication::processEvents(); }

void MainWindowView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A window first shown maximized or minimized keeps centred_ false, so the centring waits for a
  // later show in normal state.
  if (!centred_ && !isMaximized() && !isMinimized()) {
    // Centred on the desktop the first time, never left of or above its corner.
    centred_ = true;
    if (QScreen* screen = this->screen()) {
      const QRect desktop = screen->availableGeometry();
      // The frame counts in the centring: an outer width of 455 on a desktop 1920 wide gives (1920
      // - 455) / 2 = 732. On one 400 wide the offset would be -27, and the max holds the window at
      // the left edge.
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

// The frame's size can become known or change after the first show, so a move repeats the
// calculation too.
void MainWindowView::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  KeepOuterMinimum();
}

void MainWindowView::KeepOuterMinimum() {
  // The smallest size counts the frame; it is known only once the window is shown.
  const QSize frame = frameGeometry().size() - geometry().size();
  // Qt's minimum covers the client area alone: with a frame adding 16 by 39 pixels, 300 by 355
  // outside becomes 284 by 316 inside. The max keeps a large frame from producing a negative size.
  const QSize minimum(std::max(0, kOuterMinWidth - frame.width()),
                      std::max(0, kOuterMinHeight - frame.height()));
  // Raising the minimum can resize the window and lead back here through resizeEvent; the
  // comparison ends that round once the value is settled.
  if (minimum != minimumSize()) setMinimumSize(minimum);
}

}  // namespace eleve
