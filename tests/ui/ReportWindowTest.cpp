// The transfer report window on real widgets, over a real main window: where
// it opens and how it looks beside the main window, the text as it stands,
// resizing, closing, and Save cancelled or refused.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>
#include <cstdlib>
#include <optional>

#include "MainWindowView.h"
#include "ModalWatch.h"
#include "QtPrint.h"
#include "ReportWindow.h"
#include "TempDir.h"

namespace eleve {

namespace {

// Puts a report text into a ReportWindow that belongs to a shown main window, then compares its
// widgets with that main window's and with their own earlier geometry. The fixture shows the main
// window first, and Show then sets the text and waits until the report is on screen, so sizes and
// positions are read from a window that is laid out. The save test works from inside nested
// dialogs: its callbacks answer them while the click on the save button has not yet returned.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// A report longer than the window: 120 lines, some looking like markup.
QString LongReport() {
  // The title and the 120 numbered lines each end in a newline. Each numbered line carries a <b>
  // pair and an &, which a box reading the text as HTML would alter, so the plain text comparison
  // fails if the report is ever set as rich text.
  QString text = U("تقرير النقل: ما كُتب فعلا\n");
  for (int i = 1; i <= 120; ++i)
    text += U("  «<b>اسم</b> & مادة") + QString::number(i) + U("» ← غير معروف؛ الأقرب: «رياضيات» (المادة 1)\n");
  return text;
}

class ReportWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  }
  void Show(const QString& text) {
    report.ShowReport(text);
    // A failed ASSERT in a helper returns from the helper alone; the calling test goes on with its
    // next line.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&report));
  }
  // Must stay above report: members are destroyed in reverse order, so the report goes while its
  // parent still exists. A parent destroyed first would delete a child that is itself a member of
  // this fixture.
  MainWindowView main;
  ReportWindow report{&main};
};

TEST_F(ReportWindowTest, OpensOverTheMainWindowNotModalInItsLook) {
  EXPECT_FALSE(report.isVisible());
  Show(LongReport());
  EXPECT_TRUE(report.isVisible());
  EXPECT_FALSE(report.isModal());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // Centred over it, within the frame's width.
  const QPoint offset = report.frameGeometry().center() - main.frameGeometry().center();
  EXPECT_LE(std::abs(offset.x()), 10) << offset.x();
  EXPECT_LE(std::abs(offset.y()), 20) << offset.y();

  EXPECT_EQ(report.windowTitle(), U("تقرير النقل"));
  EXPECT_EQ(report.layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(report.BtnSave->text(), U("حفظ"));
  EXPECT_EQ(report.BtnClose->text(), U("إغلاق"));
  EXPECT_TRUE(report.BtnClose->isDefault());
  // The main window's font, colours, title style, strip and buttons.
  EXPECT_EQ(report.font(), main.font());
  EXPECT_EQ(report.MemReport->font(), main.font());
  EXPECT_EQ(report.palette().color(QPalette::Window), main.palette().color(QPalette::Window));
  EXPECT_EQ(report.LabTitre->font(), main.Label1->font());
  EXPECT_EQ(report.LabTitre->palette().color(QPalette::WindowText),
            main.Label1->palette().color(QPalette::WindowText));
  EXPECT_EQ(report.Shape1->palette().color(QPalette::Window), main.Shape1->palette().color(QPalette::Window));
  EXPECT_EQ(report.Shape1->height(), 1);
  EXPECT_EQ(report.Panel1->palette().color(QPalette::Window), main.Panel1->palette().color(QPalette::Window));
  EXPECT_EQ(report.Panel1->height(), main.Panel1->height());
  // geometry() is relative to the parent widget, so this compares the places inside the parents,
  // not on the screen.
  EXPECT_EQ(report.BtnClose->geometry(), main.RzBitBtn2->geometry());
  EXPECT_EQ(report.BtnSave->geometry(), main.RzBitBtn1->geometry());
  EXPECT_EQ(report.Image1->pixmap().size(), QSize(48, 48));

  // The text as it stands, all of it, scrolling.
  EXPECT_EQ(report.MemReport->toPlainText(), LongReport());
  EXPECT_TRUE(report.MemReport->isReadOnly());
  // A maximum above 0 means that the text is taller than the visible part of the box.
  EXPECT_GT(report.MemReport->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(QApplication::focusWidget(), report.MemReport);
  report.MemReport->selectAll();
  // selectedText() separates paragraphs with U+2029 instead of a newline, so they are turned back
  // before the comparison.
  EXPECT_EQ(report.MemReport->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')),
            LongReport());
}

TEST_F(ReportWindowTest, ResizingStretchesTheTextAndKeepsTheButtonsAndThePicture) {
  Show(LongReport());
  const QSize start = report.size();
  const QRect text = report.MemReport->geometry();
  const QRect picture = report.Image1->geometry();
  const QRect save = report.BtnSave->geometry();
  // Each size is added to the starting size, not to the previous one. Going from (200, 150) to
  // (60, 0) therefore shrinks the window by 140 and 150, and the layout has to follow in both
  // directions.
  for (const QSize grow : {QSize(200, 150), QSize(60, 0), QSize(0, 80)}) {
    report.resize(start + grow);
    EXPECT_EQ(report.size(), start + grow);
    // The top left corner stays and the right and bottom edges move: 200 wider and 150 higher for
    // the window is the same for the text.
    EXPECT_EQ(report.MemReport->geometry(), text.adjusted(0, 0, grow.width(), grow.height()));
    // The picture keeps its size and its distance from the right edge, so 200 more in width moves
    // it 200 to the right.
    EXPECT_EQ(report.Image1->geometry(), picture.translated(grow.width(), 0));
    EXPECT_EQ(report.Panel1->geometry(), QRect(0, report.height() - 43, report.width(), 43));
    EXPECT_EQ(report.BtnSave->geometry(), save);
  }
  // Never smaller than its minimum, where the text keeps some room.
  report.resize(100, 100);
  // Qt raises a size below the minimum to the minimum, so asking for 100 by 100 gives
  // minimumSize().
  EXPECT_EQ(report.size(), report.minimumSize());
  EXPECT_GT(report.MemReport->height(), 50);
  // QRect::bottom() is the last row inside the rectangle, so a text ending at row 99 over a strip
  // starting at 100 passes, and one row of overlap fails.
  EXPECT_LT(report.MemReport->geometry().bottom(), report.Panel1->y());
}

TEST_F(ReportWindowTest, CloseHidesItAndItReopensWhereItWasLeft) {
  Show(U("تقرير\n"));
  // Moves it off the place it opened at, so that centring it again on reopening would fail the
  // comparison of positions below.
  report.move(report.pos() + QPoint(40, 30));
  const QPoint moved = report.pos();
  report.BtnClose->click();
  EXPECT_FALSE(report.isVisible());
  EXPECT_TRUE(main.isVisible());
  Show(U("تقرير آخر\n"));
  EXPECT_EQ(report.pos(), moved);
  EXPECT_EQ(report.MemReport->toPlainText(), U("تقرير آخر\n"));
}

TEST_F(ReportWindowTest, ASaveCancelledOrRefusedWritesNothingAndARefusalIsShown) {
  Show(LongReport());
  TempDir dir;
  QFile plain(QString::fromStdString(dir.File("plain.txt")));
  // Opening for writing creates the file, empty. It then serves as the path part that is no folder
  // in the third case, and as the one entry expected at the end.
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  const struct {
    const char* name;
    std::string path;  // typed into the dialog; empty: the dialog is cancelled
    bool errorShown;
  } cases[] = {
      {"cancelled", "", false},
      {"a folder that does not exist", dir.File("missing/report.txt"), true},
      {"inside a file, as if it were a folder", dir.File("plain.txt/report.txt"), true},
  };
  for (const auto& c : cases) {
    QString errorText;
    // Lives outside the callback that fills it, because the error box is shown after that callback
    // has returned. In the cancelled case it stays empty.
    std::optional<ModalWatch> errorWatch;
    ModalWatch watch([&](QWidget* modal) {
      EXPECT_EQ(modal, report.SaveDialog1) << c.name;
      if (c.path.empty()) {
        report.SaveDialog1->reject();
        return;
      }
      // The general error box comes once the dialog has closed.
      errorWatch.emplace([&](QWidget* box) {
        auto* message = qobject_cast<QMessageBox*>(box);
        ASSERT_NE(message, nullptr) << c.name;
        errorText = message->text();
        message->button(QMessageBox::Ok)->click();
      });
      // fileNameEdit is the object name of the name box in Qt's own file dialog; a native dialog
      // has no such child widget.
      report.SaveDialog1->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
          ->setText(QString::fromStdString(c.path));
      // QFileDialog makes accept() protected while QDialog has it public, hence the cast. The call
      // is virtual, so the file dialog's own handling still runs.
      static_cast<QDialog*>(report.SaveDialog1)->accept();
    });
    // Returns once the dialogs are closed, so both watches can be read on the next lines.
    report.BtnSave->click();
    EXPECT_EQ(watch.Fired(), 1) << c.name;
    EXPECT_EQ(errorWatch.has_value() && errorWatch->Fired() == 1, c.errorShown) << c.name;
    if (c.errorShown) {
      EXPECT_TRUE(errorText.startsWith(U("لا أستطيع حفظ التقرير في الملف "))) << errorText.toStdString();
      EXPECT_TRUE(errorText.contains(QString::fromStdString(c.path))) << errorText.toStdString();
    }
    EXPECT_TRUE(report.isVisible()) << c.name;
  }
  // Nothing but the file made above is in the folder, and it is still empty.
  EXPECT_EQ(QDir(QString::fromStdString(dir.Path())).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
            QStringList{QStringLiteral("plain.txt")});
  EXPECT_EQ(QFileInfo(plain).size(), 0);
}

}  // namespace

}  // namespace eleve
