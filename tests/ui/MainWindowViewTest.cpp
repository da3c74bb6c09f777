// The main window's controls on real widgets: initial texts and layout, the
// keyboard, the path boxes with their file dialog, resizing, and RunView.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include "MainWindowView.h"
#include "ModalWatch.h"
#include "QtPrint.h"
#include "TempDir.h"
#include "Unit3.h"

namespace eleve {

namespace {

// Drives a real MainWindowView with key presses, clicks and direct calls, then reads the result
// back from its public widgets. Each test gets a fresh window from the fixture, and that window
// stays hidden until the test calls Show(), which the tests of focus and keyboard need. Where an
// action opens a modal dialog, a ModalWatch has to exist beforehand, because the opening call does
// not return until the dialog is closed. BrowseTest adds a temporary directory with files to
// choose. Expected texts are UTF-8 literals, turned into QString before they are compared.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// GoogleTest builds a new fixture object for each test, so texts, sizes and focus changed in one
// test do not reach the next. The clipboard belongs to the application and is not reset with it.
class MainWindowViewTest : public ::testing::Test {
 protected:
  // Waiting for activation matters because focusWidget() is null while no window of the
  // application is active. A failed ASSERT leaves this function, not the test that called it, so
  // the test still runs on with the failure recorded.
  void Show() {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  MainWindowView window;
};

TEST_F(MainWindowViewTest, StartsWithItsInitialTextsAndState) {
  EXPECT_EQ(window.windowTitle(), U("نقل المعطيات .."));
  EXPECT_EQ(window.layoutDirection(), Qt::RightToLeft);
  // The size without the window frame. The positions in the layout tests build on it: the bottom
  // panel, for instance, ends at 324 + 43 = 367.
  EXPECT_EQ(window.size(), QSize(439, 367));
  const struct {
    QString shown;
    const char* expected;
  } texts[] = {
      {window.Label1->text(), "نقل المعطيات الى برنامج تسييرعملية التوجيه"},
      {window.Label2->text(),
       "سيقوم البرنامج بنقل معطيات التلاميذ من برنامج rorirodiz الى برنامج تسيير عملية التوجيه "
       "لذى الرجاء التأكد من مسار قاعدة المعطيات"},
      {window.Label5->text(), "رمز المتوسطة في برنامج تسيير عملية التوجيه"},
      {window.Label3->text(), "مسار قاعدة rorirodiz"},
      {window.Label4->text(), "مسار قاعدة تسير  عملية التوجيه"},
      {window.LabProgress->text(), "جاهز .. للبدء في العمل إظغط على زر البدء"},
      {window.Label6->text(), "الاصدار 1.1"},
      {window.RzBitBtn1->text(), "البدء"},
      {window.RzBitBtn2->text(), "إغلاق"},
      {window.EdtEtbCode->text(), "00000"},
      {window.EdtPed->text(), "C:\\KORVAN3\\data.ib"},
      {window.EdtOrient->text(), "C:\\BD_VUVO\\ELEVE.DB"},
  };
  for (const auto& t : texts) EXPECT_EQ(t.shown, U(t.expected));

  EXPECT_TRUE(window.RzBitBtn1->isEnabled());
  EXPECT_FALSE(window.Label6->isEnabled());
  EXPECT_EQ(window.ProgressBar1->minimum(), 0);
  EXPECT_EQ(window.ProgressBar1->maximum(), 100);
  EXPECT_EQ(window.ProgressBar1->value(), 0);
  EXPECT_EQ(window.ProgressBar1->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(window.EdtEtbCode->maxLength(), 15);
  EXPECT_EQ(window.palette().color(QPalette::Window), QColor(Qt::white));
  EXPECT_EQ(window.Panel1->palette().color(QPalette::Window), QColor(0xF0, 0xF0, 0xF0));
  EXPECT_EQ(window.Shape1->palette().color(QPalette::Window), QColor(0xE6, 0xE6, 0xE6));
  EXPECT_EQ(window.Label1->palette().color(QPalette::WindowText), QColor(0x18, 0x73, 0xCD));
  EXPECT_TRUE(window.Label1->font().bold());
  // pixelSize() gives -1 for a font whose size was set in points, so these checks also hold the
  // fonts to pixel sizes, which do not change with the screen's resolution.
  EXPECT_EQ(window.Label1->font().pixelSize(), 15);
  EXPECT_EQ(window.Label6->font().pixelSize(), 8);
  EXPECT_EQ(window.font().pixelSize(), 11);
  EXPECT_TRUE(window.Label2->wordWrap());
}

TEST_F(MainWindowViewTest, PlacesEveryControlWhereTheLayoutSays) {
  // Geometry is relative to the parent widget and is read here without showing the window, so
  // these places must be set by construction alone.
  const struct {
    QWidget* control;
    QRect geometry;
  } fixed[] = {
      {window.Image1, QRect(383, 16, 48, 48)},        {window.Label2, QRect(22, 40, 344, 38)},
      {window.Shape1, QRect(24, 81, 387, 1)},         {window.Label5, QRect(24, 94, 383, 13)},
      {window.EdtEtbCode, QRect(21, 113, 394, 21)},   {window.Label3, QRect(26, 134, 389, 13)},
      {window.EdtPed, QRect(21, 150, 394, 21)},       {window.Label4, QRect(27, 182, 388, 13)},
      {window.EdtOrient, QRect(21, 199, 394, 21)},    {window.ProgressBar1, QRect(27, 272, 388, 17)},
      {window.Panel1, QRect(0, 324, 439, 43)},
      {window.RzBitBtn1, QRect(123, 6, 87, 28)},      {window.RzBitBtn2, QRect(19, 6, 87, 28)},
  };
  // The message names only the control's class, so controls of one class print alike. The expected
  // rectangle in the failure tells which row it was.
  for (const auto& c : fixed) EXPECT_EQ(c.control->geometry(), c.geometry) << c.control->metaObject()->className();

  // Labels that size themselves keep their right edge and fit their text.
  const struct {
    QLabel* label;
    // The edge as x + width, one more than QRect::right() would give. Each one lines up with a
    // neighbour: 366 is Label2's 22 + 344, 415 is the progress bar's 27 + 388, and 431 is the
    // picture's 383 + 48.
    int right;
    int top;
  } sized[] = {{window.Label1, 366, 16}, {window.LabProgress, 415, 256}, {window.Label6, 431, 15}};
  for (const auto& s : sized) {
    EXPECT_EQ(s.label->x() + s.label->width(), s.right);
    EXPECT_EQ(s.label->y(), s.top);
    // Being exactly as wide as the size hint shows that the label fits its text. With the right
    // edge fixed, x then follows from the width.
    EXPECT_EQ(s.label->width(), s.label->sizeHint().width());
  }

  // The path boxes' buttons: 15 pixels wide at the left end, no focus.
  for (PathEdit* box : {window.EdtPed, window.EdtOrient}) {
    EXPECT_EQ(box->Button()->width(), 15);
    // Up to two pixels are left for the box's frame. The button sits on the left although the
    // window's layout runs right to left.
    EXPECT_LE(box->Button()->x(), 2);
    EXPECT_EQ(box->Button()->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(box->Button()->icon().isNull());
  }
}

// The first and last columns of w's rendering, inside its frame and from
// column `from` on, that hold dark text pixels.
std::pair<int, int> InkColumns(QWidget* w, int from) {
  // grab() renders the widget into device pixels, while callers compare the columns with width(),
  // which is in logical pixels. The two agree at a device pixel ratio of 1.
  const QImage image = w->grab().toImage();
  // Both stay -1 when no dark pixel is found, and callers must check for that before using the
  // columns.
  int first = -1, last = -1;
  // Three pixels are skipped on each side so that a dark frame does not count as text. A smaller
  // `from`, such as the labels' 0, is therefore raised to 3.
  for (int x = std::max(from, 3); x < image.width() - 3; ++x)
    for (int y = 3; y < image.height() - 3; ++y)
      if (image.pixelColor(x, y).lightness() < 110) {
        // One dark pixel is enough for a column, and the break moves on to the next one. first is
        // set once and last on each inked column, so the pair spans the text from its leftmost to
        // its rightmost ink.
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

TEST_F(MainWindowViewTest, TextsStandAgainstTheRightEdgeOfTheirBoxes) {
  Show();
  // A short path keeps the left part of the box empty, which the check on the first ink column
  // relies on.
  window.EdtPed->setText("/a/b.ib");
  const struct {
    QWidget* w;
    // For the path boxes 20 clears the button, which is 15 pixels wide and starts at column 2 or
    // less, so it ends by column 17.
    int from;  // columns left of this belong to the box's button
  } cases[] = {{window.EdtEtbCode, 3}, {window.EdtPed, 20}, {window.EdtOrient, 20},
               {window.Label5, 0},     {window.Label3, 0},  {window.Label4, 0}};
  for (const auto& c : cases) {
    const auto [first, last] = InkColumns(c.w, c.from);
    ASSERT_GE(first, 0) << c.w->metaObject()->className();
    // In a box 394 pixels wide the last ink must lie beyond column 378 and the first beyond column
    // 131. Text starting at the left end fails the second check even if it is long enough to pass
    // the first.
    EXPECT_GT(last, c.w->width() - 16) << c.w->metaObject()->className();
    EXPECT_GT(first, c.w->width() / 3) << c.w->metaObject()->className();
  }
}

TEST_F(MainWindowViewTest, WideningStretchesTheBoxesAndKeepsThePictureRightAndButtonsLeft) {
  Show();
  const int grow = 200;
  const int taller = 60;
  // Taken after Show() and before the resize, so the comparison measures only what the resize
  // changes.
  std::vector<std::pair<QWidget*, QRect>> before;
  for (QWidget* w : std::initializer_list<QWidget*>{
           window.Image1, window.Label1, window.Label2, window.Shape1, window.Label5,
           window.EdtEtbCode, window.Label3, window.EdtPed, window.Label4, window.EdtOrient,
           window.LabProgress, window.ProgressBar1, window.Label6, window.RzBitBtn1,
           window.RzBitBtn2})
    before.emplace_back(w, w->geometry());
  window.resize(439 + grow, 367 + taller);
  // Lets pending resize and layout events run before any geometry is read.
  QApplication::processEvents();

  // Stretched controls keep their left edge and gain the 200 pixels in width: EdtPed goes from 394
  // to 594 and stays at x 21. Controls in neither set (Label6 and the two buttons) must keep their
  // rectangle unchanged.
  const std::set<QWidget*> stretched{window.Label2,    window.Shape1,    window.Label5,
                                     window.EdtEtbCode, window.Label3,   window.EdtPed,
                                     window.Label4,    window.EdtOrient, window.ProgressBar1};
  // These keep their width and move by the full 200 pixels, so the picture goes from x 383 to 583.
  // The extra height changes nothing for them.
  const std::set<QWidget*> movedRight{window.Image1, window.Label1, window.LabProgress};
  for (const auto& [w, g] : before) {
    QRect expected = g;
    if (stretched.count(w)) expected.setWidth(g.width() + grow);
    if (movedRight.count(w)) expected.translate(grow, 0);
    EXPECT_EQ(w->geometry(), expected) << w->metaObject()->className();
  }
  // The panel keeps its height of 43 and follows the bottom edge: y becomes 367 + 60 - 43 = 384
  // and the width 639. The buttons' unchanged geometry above is measured inside their parent.
  EXPECT_EQ(window.Panel1->geometry(), QRect(0, 367 + taller - 43, 439 + grow, 43));
  // The path buttons stay at the left end of their wider boxes.
  EXPECT_LE(window.EdtPed->Button()->x(), 2);
}

TEST_F(MainWindowViewTest, OpensCentredOnTheDesktop) {
  Show();
  // The available area leaves out taskbars and the like, and the frame geometry includes the title
  // bar, so it is the whole window as the user sees it that must be centred.
  const QRect desktop = window.screen()->availableGeometry();
  const QRect frame = window.frameGeometry();
  // One pixel of slack covers the half pixel lost when the difference of the two sizes is odd.
  EXPECT_LE(std::abs(frame.center().x() - desktop.center().x()), 1);
  EXPECT_LE(std::abs(frame.center().y() - desktop.center().y()), 1);
  EXPECT_GE(frame.x(), desktop.x());
  EXPECT_GE(frame.y(), desktop.y());
}

TEST_F(MainWindowViewTest, CannotBeMadeSmallerThanItsMinimum) {
  Show();
  // Far below the minimum on purpose: the window has to stop at its limit and not take the
  // requested size.
  window.resize(100, 100);
  QApplication::processEvents();
  const QSize outer = window.frameGeometry().size();
  // The limits 300 and 355 are checked on the outer size, frame included, so the inner area may be
  // smaller than that.
  EXPECT_GE(outer.width(), 300);
  EXPECT_GE(outer.height(), 355);
  // The panel must still end at the bottom edge after shrinking, or its buttons would be cut off.
  EXPECT_EQ(window.Panel1->y() + window.Panel1->height(), window.height());
}

TEST_F(MainWindowViewTest, FocusStartsOnTheSchoolCodeAndTabWalksTheKeyboardOrder) {
  Show();
  EXPECT_EQ(QApplication::focusWidget(), window.EdtEtbCode);
  // The list ends with the box it started from, so the walk also proves that Tab wraps around. The
  // progress bar and the path buttons take no focus and must not turn up in it.
  const std::vector<QWidget*> order{window.EdtPed, window.EdtOrient, window.RzBitBtn1,
                                    window.RzBitBtn2, window.EdtEtbCode};
  for (QWidget* next : order) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next) << next->metaObject()->className();
  }
}

TEST_F(MainWindowViewTest, EnterMovesOnLikeTabWithoutTouchingTheText) {
  Show();
  const struct {
    QLineEdit* box;
    QWidget* next;
    // Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter, so the last row
    // repeats the first with the other key.
    Qt::Key key;
  } cases[] = {
      {window.EdtEtbCode, window.EdtPed, Qt::Key_Return},
      {window.EdtPed, window.EdtOrient, Qt::Key_Return},
      {window.EdtOrient, window.RzBitBtn1, Qt::Key_Return},
      {window.EdtEtbCode, window.EdtPed, Qt::Key_Enter},
  };
  for (const auto& c : cases) {
    // Each row sets its own starting focus, so it does not depend on where the row before left it.
    c.box->setFocus();
    const QString text = c.box->text();
    QTest::keyClick(c.box, c.key);
    EXPECT_EQ(QApplication::focusWidget(), c.next);
    EXPECT_EQ(c.box->text(), text);
  }
}

TEST_F(MainWindowViewTest, EnterOnTheFocusedStartButtonPressesItUnlessDisabled) {
  Show();
  QSignalSpy clicks(window.RzBitBtn1, &QPushButton::clicked);
  window.EdtOrient->setFocus();
  QTest::keyClick(window.EdtOrient, Qt::Key_Return);
  // The same key moved the focus here and now has to press the button. Without this check a
  // missing click could not be told from focus that never arrived.
  ASSERT_EQ(QApplication::focusWidget(), window.RzBitBtn1);
  QTest::keyClick(window.RzBitBtn1, Qt::Key_Return);
  EXPECT_EQ(clicks.count(), 1);
  window.SetStartEnabled(false);
  // Key and click are sent straight to the button, so they reach it wherever the focus has gone.
  // The count must stay at the 1 from before.
  QTest::keyClick(window.RzBitBtn1, Qt::Key_Return);
  QTest::mouseClick(window.RzBitBtn1, Qt::LeftButton);
  EXPECT_EQ(clicks.count(), 1);
}

TEST_F(MainWindowViewTest, SchoolCodeTakesAtMostFifteenCharactersTypedOrPasted) {
  Show();
  // Typing delivers one character at a time, while pasting inserts the whole text at once, so the
  // limit is tried on both ways in. Of the 19 typed digits the last four are dropped.
  const struct {
    const char* input;
    bool paste;
    const char* kept;
  } cases[] = {
      {"123456789012345", false, "123456789012345"},
      {"1234567890123456789", false, "123456789012345"},
      {"ABCDEFGHIJKLMNOPQRST", true, "ABCDEFGHIJKLMNO"},
      {"مدرسة الأمل الجديدة", true, "مدرسة الأمل الجد"},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    // Emptied for each row: a box already at its limit would refuse the new input. It also makes
    // the empty row mean an empty code and not the initial 00000.
    window.EdtEtbCode->clear();
    window.EdtEtbCode->setFocus();
    if (c.paste) {
      QApplication::clipboard()->setText(U(c.input));
      QTest::keyClick(window.EdtEtbCode, Qt::Key_V, Qt::ControlModifier);
    } else {
      QTest::keyClicks(window.EdtEtbCode, U(c.input));
    }
    // The limit counts UTF-16 units and not UTF-8 bytes. The Arabic row's literal holds 16 of them
    // and is cut to 15 here; the other rows already fit.
    const QString expected = U(c.kept).left(15);
    EXPECT_EQ(window.EdtEtbCode->text(), expected) << c.input;
    EXPECT_LE(window.EdtEtbCode->text().size(), 15);
    EXPECT_EQ(window.GetSchoolCode(), expected.toStdString());
  }
}

// The file dialog's filters: which file names each one lists.
TEST(FileDialogFilters, ListOnlyTheFilesTheirBoxIsFor) {
  // Names that differ only in letter case must be listed, while a prefix, a longer suffix or
  // another character in place of the dot must not be.
  const struct {
    QString filter;
    const char* name;
    bool listed;
  } cases[] = {
      {MainWindowView::TargetFilter(), "eleve.db", true},
      {MainWindowView::TargetFilter(), "ELEVE.DB", true},
      {MainWindowView::TargetFilter(), "Eleve.Db", true},
      {MainWindowView::TargetFilter(), "eleve.db.bak", false},
      {MainWindowView::TargetFilter(), "xeleve.db", false},
      {MainWindowView::TargetFilter(), "eleve_db", false},
      {MainWindowView::SourceFilter(), "data.ib", true},
      {MainWindowView::SourceFilter(), "DATA.IB", true},
      {MainWindowView::SourceFilter(), "x.iB", true},
      {MainWindowView::SourceFilter(), "data.ibk", false},
      {MainWindowView::SourceFilter(), "dataib", false},
      {MainWindowView::SourceFilter(), "eleve.db", false},
  };
  for (const auto& c : cases) {
    // The patterns stand between the brackets of the filter; match them with
    // letter case as the file system keeps it.
    const QRegularExpression brackets(QStringLiteral("\\((.*)\\)"));
    // Takes the text between the brackets, so a filter of the form "name (a b)" yields "a b".
    // Without brackets the capture is empty and the ASSERT stops the test.
    const QString patterns = brackets.match(c.filter).captured(1);
    ASSERT_FALSE(patterns.isEmpty());
    bool listed = false;
    for (const QString& pattern : patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      // The converted pattern is anchored at both ends and takes the dot literally, which is why
      // eleve.db.bak, xeleve.db and eleve_db can fail to match. Matching is case-sensitive, so the
      // patterns themselves must cover the mixed spellings.
      const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern));
      listed = listed || re.match(QString::fromUtf8(c.name)).hasMatch();
    }
    EXPECT_EQ(listed, c.listed) << c.name;
  }
  EXPECT_TRUE(MainWindowView::TargetFilter().startsWith(QStringLiteral("eleve.db (")));
  EXPECT_TRUE(MainWindowView::SourceFilter().startsWith(QStringLiteral("*.Ib (")));
}

class BrowseTest : public MainWindowViewTest {
 protected:
  // Both files are empty, as only their names matter to the dialog. Each temporary QFile closes
  // its file at the end of its statement. Setting the directory makes bare file names resolve
  // inside dir.
  void SetUp() override {
    QFile(QString::fromStdString(dir.File("ELEVE.DB"))).open(QIODevice::WriteOnly);
    QFile(QString::fromStdString(dir.File("data.ib"))).open(QIODevice::WriteOnly);
    window.OpenDialog1->setDirectory(QString::fromStdString(dir.Path()));
  }
  // As a member of the derived class it is destroyed before the inherited window.
  TempDir dir;
};

TEST_F(BrowseTest, CancellingEitherDialogChangesNothing) {
  Show();
  for (PathEdit* box : {window.EdtPed, window.EdtOrient}) {
    const QString ped = window.EdtPed->text(), orient = window.EdtOrient->text();
    bool wasFileDialog = false;
    ModalWatch watch([&](QWidget* modal) {
      // Noted here and checked after the dialog has closed, so the test can tell the file dialog
      // from some other modal window.
      wasFileDialog = modal == window.OpenDialog1;
      window.OpenDialog1->reject();
    });
    box->setFocus();
    // F4 opens the dialog from the keyboard, and this call returns only after the watch has
    // rejected it.
    QTest::keyClick(box, Qt::Key_F4);
    EXPECT_EQ(watch.Fired(), 1);
    EXPECT_TRUE(wasFileDialog);
    EXPECT_EQ(window.EdtPed->text(), ped);
    EXPECT_EQ(window.EdtOrient->text(), orient);
  }
}

TEST_F(BrowseTest, ChosenFileLandsInItsOwnBoxAndIsOfferedNextTime) {
  Show();
  // Each step: the box whose button is pressed, the file chosen (possibly
  // missing), the filter and file name the dialog is expected to offer.
  const struct {
    PathEdit* box;
    PathEdit* other;
    const char* chosen;
    const char* filter;  // as the dialog shows it
    // The file the dialog has selected on opening; nullptr leaves it unchecked.
    const char* offered;
  } steps[] = {
      {window.EdtOrient, window.EdtPed, "ELEVE.DB", "eleve.db", nullptr},
      {window.EdtPed, window.EdtOrient, "data.ib", "*.Ib", "ELEVE.DB"},
      {window.EdtPed, window.EdtOrient, "missing.ib", "*.Ib", "data.ib"},
      {window.EdtOrient, window.EdtPed, "eleve.db", "eleve.db", "missing.ib"},
  };
  // The order of the rows matters: one dialog serves both boxes, and each row expects the file
  // chosen in the row before, even if that was for the other box. The second row opens from EdtPed
  // and is offered ELEVE.DB, chosen for EdtOrient.
  for (const auto& s : steps) {
    const QString otherText = s.other->text();
    QString filter, offered;
    ModalWatch watch([&](QWidget*) {
      filter = window.OpenDialog1->selectedNameFilter();
      const QStringList selected = window.OpenDialog1->selectedFiles();
      if (!selected.isEmpty()) offered = QFileInfo(selected.first()).fileName();
      // Typed into the dialog's file name box, as a user does.
      auto* nameBox = window.OpenDialog1->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      // Qt's own dialog names its input line fileNameEdit. If no such child is found, the name is
      // set through selectFile() instead.
      if (nameBox != nullptr) nameBox->setText(QString::fromUtf8(s.chosen));
      else window.OpenDialog1->selectFile(QString::fromUtf8(s.chosen));
      // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call is
      // virtual, so the file dialog's own version still runs.
      static_cast<QDialog*>(window.OpenDialog1)->accept();
    });
    s.box->Button()->click();
    ASSERT_EQ(watch.Fired(), 1);
    EXPECT_EQ(filter, QString::fromUtf8(s.filter));
    if (s.offered != nullptr) {
      EXPECT_EQ(offered, QString::fromUtf8(s.offered));
    }
    // This also holds for missing.ib, which SetUp never creates: a file that does not exist may be
    // chosen, and its full path lands in the box.
    EXPECT_EQ(s.box->text(), QString::fromStdString(dir.File(s.chosen)));
    EXPECT_EQ(s.other->text(), otherText);
  }
}

TEST_F(MainWindowViewTest, RunViewReadsTheBoxesAsTheyStand) {
  // Blanks at either end, Arabic letters and an empty box must come back byte for byte as UTF-8,
  // so the getters may neither trim nor normalise.
  const struct {
    QLineEdit* box;
    std::string (MainWindowView::*read)();
    const char* text;
  } cases[] = {
      {window.EdtOrient, &MainWindowView::GetTargetPath, "  /tmp/with blanks/ELEVE.DB  "},
      {window.EdtPed, &MainWindowView::GetSourcePath, "/tmp/مدرسة/data.ib "},
      {window.EdtEtbCode, &MainWindowView::GetSchoolCode, " 0123 "},
      {window.EdtEtbCode, &MainWindowView::GetSchoolCode, ""},
  };
  for (const auto& c : cases) {
    c.box->setText(U(c.text));
    EXPECT_EQ((window.*c.read)(), std::string(c.text));
  }
}

TEST_F(MainWindowViewTest, StatusTextGrowsToTheLeftKeepingItsRightEdge) {
  Show();
  // Short, long and empty texts in turn, so the label has to shrink as well as grow. With its
  // right edge held at 415, only the left edge moves.
  const char* texts[] = {"معالجة الفوج التربوي 4م1", "انتهت العملية",
                         "معالجة الفوج التربوي الرابعة متوسط - الفوج الأول والثاني والثالث", ""};
  for (const char* text : texts) {
    window.SetStatusText(text);
    EXPECT_EQ(window.LabProgress->text(), U(text));
    EXPECT_EQ(window.LabProgress->x() + window.LabProgress->width(), 415);
    EXPECT_EQ(window.LabProgress->width(), window.LabProgress->sizeHint().width());
  }
}

TEST_F(MainWindowViewTest, ProgressOperationsMoveTheBar) {
  // Each row: an operation, then the bar's position and whether it shows a
  // real (not busy) bar.
  window.SetProgressPosition(0);
  window.SetProgressMax(3);
  EXPECT_EQ(window.ProgressBar1->maximum(), 3);
  EXPECT_EQ(window.ProgressBar1->minimum(), 0);
  const int expected[] = {1, 2, 3, 3};  // more steps than counted leave it full
  for (int position : expected) {
    window.StepProgress();
    EXPECT_EQ(window.ProgressBar1->value(), position);
  }
  window.SetProgressPosition(0);
  EXPECT_EQ(window.ProgressBar1->value(), 0);
  window.SetProgressMax(0);  // a level without students
  // QProgressBar shows a moving busy bar when minimum and maximum are both 0. A count of 0 must
  // therefore still give a range with some width, with the value at its start.
  EXPECT_GT(window.ProgressBar1->maximum(), window.ProgressBar1->minimum());
  EXPECT_EQ(window.ProgressBar1->value(), 0);
  window.SetProgressMax(250);
  // 120 can be reached only if the new maximum of 250 has replaced the range left by the zero
  // count.
  window.SetProgressPosition(120);
  EXPECT_EQ(window.ProgressBar1->value(), 120);
}

TEST_F(MainWindowViewTest, FocusGoesToAPathBoxOnlyWhenItCanTakeIt) {
  Show();
  const struct {
    void (MainWindowView::*focus)();
    PathEdit* box;
    int block;  // 0: nothing; 1: box disabled; 2: box hidden
    bool moves;
  } cases[] = {
      {&MainWindowView::FocusTargetPath, window.EdtOrient, 0, true},
      {&MainWindowView::FocusSourcePath, window.EdtPed, 0, true},
      {&MainWindowView::FocusTargetPath, window.EdtOrient, 1, false},
      {&MainWindowView::FocusSourcePath, window.EdtPed, 2, false},
  };
  for (const auto& c : cases) {
    // Parks the focus on a third box, so a refused move shows as focus that stayed there.
    window.EdtEtbCode->setFocus();
    if (c.block == 1) c.box->setEnabled(false);
    if (c.block == 2) c.box->hide();
    (window.*c.focus)();
    EXPECT_EQ(QApplication::focusWidget() == c.box, c.moves);
    if (!c.moves) {
      EXPECT_EQ(QApplication::focusWidget(), window.EdtEtbCode);
    }
    // The same two boxes appear in several rows, so a block must not outlast its own row. For a
    // box that was not blocked both calls change nothing.
    c.box->setEnabled(true);
    c.box->show();
  }
}

TEST_F(MainWindowViewTest, ShowMessageGoesThroughTheMessageDialog) {
  Show();
  // Created after the window and destroyed before it, so the dialog detaches from its parent first
  // and the window does not try to delete an object on the stack.
  TDlgs dlgs(&window);
  window.SetDlgs(&dlgs);
  QString title, caption, info;
  ModalWatch watch([&](QWidget* modal) {
    EXPECT_EQ(modal, &dlgs);
    // The texts are copied while the dialog is open and compared after ShowMessage returns. The
    // first argument lands in the title label, the second in the window's caption; the title's
    // trailing blank must survive.
    title = dlgs.LabTitre->text();
    caption = dlgs.windowTitle();
    info = dlgs.LabInfo->text();
    dlgs.BtnNo->click();
  });
  window.ShowMessage("لا أستطيع الاتصال بقاعدة بيانات rorirodiz ", "خطأ في الاتصال", "تأكد");
  EXPECT_EQ(watch.Fired(), 1);
  EXPECT_EQ(title, U("لا أستطيع الاتصال بقاعدة بيانات rorirodiz "));
  EXPECT_EQ(caption, U("خطأ في الاتصال"));
  EXPECT_EQ(info, U("تأكد"));
  EXPECT_EQ(window.Dlgs(), &dlgs);
}

TEST_F(MainWindowViewTest, CloseButtonClosesTheWindowWithoutAQuestion) {
  Show();
  // No ModalWatch stands by here, so a modal question run from this click would hold the test.
  QTest::mouseClick(window.RzBitBtn2, Qt::LeftButton);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MainWindowViewTest, PendingEventsAreHandledWithoutWaiting) {
  int handled = 0;
  // A timer of 0 ms is due on the next pass of the event loop, so one call has to handle the three
  // together.
  for (int i = 0; i < 3; ++i) QTimer::singleShot(0, &window, [&] { ++handled; });
  window.ProcessPendingEvents();
  EXPECT_EQ(handled, 3);
  // Nothing waiting: returns at once (a later timer is not waited for).
  QTimer::singleShot(60000, &window, [&] { ++handled; });
  window.ProcessPendingEvents();
  EXPECT_EQ(handled, 3);
}

}  // namespace

}  // namespace eleve
