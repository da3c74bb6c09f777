// The transfer report in the window, after real runs on a real pedagogy
// database and student table: the near-miss school opens it with every
// finding and its hint, all of it; a clean school opens nothing; Save writes
// what the window shows; a failure that stopped the run opens it after the
// general error box; and it never keeps the program alive.

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ModalWatch.h"
#include "NearMissSchool.h"
#include "QtPrint.h"
#include "RunTestSupport.h"
#include "SampleTarget.h"
#include "TempDir.h"
#include "Unit1.h"
#include "Unit3.h"
#include "WatchedRun.h"

namespace eleve {

namespace {

QString U(const std::string& utf8) { return QString::fromStdString(utf8); }

const std::string kLongName = "عبد الرحمان بن محمد الأمين بن عبد القادر";  // 40 letters, the column holds 30
constexpr int kMoreLongNames = 22;  // with the school's own, more than 20 texts cut

// The windows other than the main window that are on screen.
std::vector<QWidget*> OtherWindowsShown(const QWidget* main) {
  std::vector<QWidget*> shown;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != main && w->isVisible()) shown.push_back(w);
  return shown;
}

// Lines of text that contain part.
int LinesWith(const QString& text, const QString& part) {
  int count = 0;
  for (const QString& line : text.split(QLatin1Char('\n')))
    if (line.contains(part)) ++count;
  return count;
}

// The main window with its message dialog, shown, on files in a fresh folder.
class TransferReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form.SetDlgs(&dlgs);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.EdtPed->setText(U(source));
    form.EdtOrient->setText(U(target));
    form.EdtEtbCode->setText("12345");
  }
  // The near-miss school with more students whose names are cut.
  void WriteSchoolToFix() {
    SourceFixture school(source);
    WriteNearMissSchool(school);
    for (int id = 4; id < 4 + kMoreLongNames; ++id) {
      SourceFixture::Student s = PlainStudent(id, id, 20);
      s.nom = kLongName;
      school.AddStudent(s);
    }
  }
  // A level whose report lists nothing to fix, though most columns of its
  // students stay empty for want of a source value.
  void WriteCleanSchool() {
    SourceFixture school(source);
    school.AddLevel({"رياضيات"});
    school.AddClass(1, 20, "4م1", {"رياضيات"});
    for (int id = 1; id <= 3; ++id) {
      school.AddStudent(PlainStudent(id, id, 20));
      school.AddTrimester(id, 1, 12, 13, 14);
    }
  }
  void Start() { QTest::mouseClick(form.RzBitBtn1, Qt::LeftButton); }

  TempDir dir;
  std::string source = dir.File("data.ib");
  std::string target = dir.File("ELEVE.DB");
  TForm2 form;
  TDlgs dlgs{&form};
};

TEST_F(TransferReportTest, ARunOverTheNearMissSchoolOpensTheWholeReportWithEachFindingAndItsHint) {
  WriteSchoolToFix();
  WriteStudentTable(target);
  Start();

  EXPECT_EQ(form.LabProgress->text(), U("انتهت العملية"));
  ReportWindow* report = form.TransferReport();
  ASSERT_NE(report, nullptr);
  EXPECT_TRUE(report->isVisible());
  EXPECT_EQ(OtherWindowsShown(&form), std::vector<QWidget*>{report});
  EXPECT_EQ(report->windowTitle(), U("تقرير النقل"));
  EXPECT_EQ(report->layoutDirection(), Qt::RightToLeft);
  // Over the main window and not modal: the main window still takes keys.
  EXPECT_EQ(report->parentWidget(), &form);
  EXPECT_EQ(report->windowModality(), Qt::NonModal);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // Centred over it, within the frame's width.
  EXPECT_LE(std::abs(report->frameGeometry().center().x() - form.frameGeometry().center().x()), 10);
  form.EdtEtbCode->setFocus();
  form.EdtEtbCode->clear();
  QTest::keyClicks(form.EdtEtbCode, "777");
  EXPECT_EQ(form.EdtEtbCode->text(), QStringLiteral("777"));

  const QString text = report->MemReport->toPlainText();
  const std::string student1 = "123450001 " + kLongName;
  const struct {
    const char* what;
    std::string line;  // a whole line of the report, or its start
  } findings[] = {
      {"title", "تقرير النقل: ما كُتب فعلا"},
      // The student with two orientation rows is counted and listed twice.
      {"counts", "التلاميذ: 26 محسوبون، 25 مدرجون في 2 فوجا"},
      {"names to fix", "- أسماء مواد غير معروفة: 2"},
      {"name off by a blank, with its hint",
       "  «التربية  البدنية» ← غير معروف؛ الأقرب: «التربية البدنية» (المادة 10)"},
      {"name off by an alef form, with its hint",
       "  «الاجتماعيات» ← غير معروف؛ الأقرب: «الإجتماعيات» (المادة 5)"},
      {"texts cut", "- نصوص مقطوعة أو فقدت حروفا: 23"},
      {"a text cut", "  " + student1 + " — nom: «" + kLongName + "» يُحفظ «"},
      {"counted twice", "- تلاميذ محسوبون مرتين (سطرا توجيه): 1"},
      {"the student counted twice", "  123450003 طالب2 Hélène (المعرف 2): 2 مرات"},
      {"not listed", "- تلاميذ محسوبون غير مدرجين في أي فوج: 1"},
      {"class without students", "  4م2"},
      {"trimester row", "  IDMAT 17"},
  };
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (const auto& f : findings) {
    const bool found = std::any_of(lines.begin(), lines.end(),
                                   [&](const QString& line) { return line.startsWith(U(f.line)); });
    EXPECT_TRUE(found) << f.what << ": " << f.line << "\n" << text.toStdString();
  }
  // All of it: every text cut has its line, none left out as on a terminal.
  EXPECT_EQ(LinesWith(text, U("نصوص مقطوعة أو فقدت حروفا (23):")), 1);
  EXPECT_EQ(LinesWith(text, U("(قُطع إلى 30 حرفا)")), 1 + kMoreLongNames);
  EXPECT_EQ(LinesWith(text, U("أخرى (--json")), 0);

  // Selectable, every line right to left (also those that start with a
  // Latin column name), and scrollable: the report is longer than the box.
  EXPECT_TRUE(report->MemReport->isReadOnly());
  EXPECT_TRUE(report->MemReport->textInteractionFlags() & Qt::TextSelectableByMouse);
  EXPECT_TRUE(report->MemReport->textInteractionFlags() & Qt::TextSelectableByKeyboard);
  int latinLines = 0;
  for (QTextBlock block = report->MemReport->document()->begin(); block.isValid(); block = block.next()) {
    EXPECT_EQ(block.textDirection(), Qt::RightToLeft) << block.text().toStdString();
    if (block.text().startsWith(QStringLiteral("  BACBEFM"))) ++latinLines;
    // Each line laid out stands against the right edge of the box.
    const QTextLayout* layout = block.layout();
    if (layout == nullptr || layout->lineCount() == 0 || block.text().isEmpty()) continue;
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    EXPECT_LE(std::abs(last.naturalTextRect().right() - last.rect().right()), 1.0) << block.text().toStdString();
  }
  EXPECT_GT(latinLines, 0);
  EXPECT_GT(report->MemReport->verticalScrollBar()->maximum(), 0);
}

TEST_F(TransferReportTest, ACleanSchoolOpensNothing) {
  WriteCleanSchool();
  WriteStudentTable(target);
  {
    // The school has information (columns left empty for want of a source
    // value), which alone does not open the report. (Checked first: the
    // window keeps the table open once it has run.)
    RecordingView view;
    view.sourcePath = source;
    view.targetPath = target;
    TransferRun check(view);
    WatchedRun watched(check, false);
    watched.Run();
    ASSERT_EQ(view.Only("message:"), std::vector<std::string>{});
    EXPECT_FALSE(watched.Report().emptyColumns.empty());
    EXPECT_FALSE(watched.Findings().has_value());
  }
  Start();
  EXPECT_EQ(form.LabProgress->text(), U("انتهت العملية"));
  EXPECT_EQ(form.TransferReport(), nullptr);
  EXPECT_TRUE(OtherWindowsShown(&form).empty());
}

TEST_F(TransferReportTest, ValuesInColumnsTheRunDoesNotWriteOpenTheReportWithTheKeptCopyAndTheCommand) {
  WriteCleanSchool();
  SampleTargetOptions options;
  options.staleRows = 4;  // MOYENNE and DECISION hold a value in each
  WriteSampleTarget(target, options);
  Start();
  EXPECT_EQ(form.LabProgress->text(), U("انتهت العملية"));
  ReportWindow* report = form.TransferReport();
  ASSERT_NE(report, nullptr) << "values the new table does not carry open the report";
  const QString shown = report->MemReport->toPlainText();
  EXPECT_TRUE(shown.contains(U("أعمدة في الجدول فيها قيم لا يكتبها النقل (2):\n  MOYENNE: 4 تلميذا\n  DECISION: 4 تلميذا")))
      << shown.toStdString();
  EXPECT_TRUE(shown.contains(U(dir.File("ELEVE.eleve-transfer-previous.DB")))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(U("eleve-transfer-cli --restore-previous --target \"" + target + "\""))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(U("لا شيء يحتاج إلى تصحيح"))) << shown.toStdString();
}

TEST_F(TransferReportTest, SaveWritesTheTextTheWindowShowsAsUtf8) {
  WriteSchoolToFix();
  WriteStudentTable(target);
  Start();
  ReportWindow* report = form.TransferReport();
  ASSERT_NE(report, nullptr);
  const QString saved = U(dir.File("تقرير.txt"));
  QString offered;
  bool wasSaveDialog = false;
  ModalWatch watch([&](QWidget* modal) {
    wasSaveDialog = modal == report->SaveDialog1;
    auto* nameBox = report->SaveDialog1->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(nameBox, nullptr);
    offered = nameBox->text();
    // Typed into the dialog's file name box, as a user does.
    nameBox->setText(saved);
    static_cast<QDialog*>(report->SaveDialog1)->accept();
  });
  report->BtnSave->click();
  ASSERT_EQ(watch.Fired(), 1);
  EXPECT_TRUE(wasSaveDialog);
  EXPECT_EQ(offered, U("تقرير النقل.txt"));

  QFile file(saved);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  const QString shown = report->MemReport->toPlainText();
  EXPECT_EQ(QString::fromUtf8(bytes), shown);
  EXPECT_EQ(bytes, shown.toUtf8());
  EXPECT_TRUE(bytes.contains(QByteArray("«التربية  البدنية»")));
  EXPECT_TRUE(report->isVisible());
}

TEST_F(TransferReportTest, AFailureThatStoppedTheRunOpensTheReportAfterTheErrorBox) {
  WriteCleanSchool();
  WriteStudentTable(target, {"prof_m"});
  QString errorText;
  bool reportShownUnderTheBox = true;
  ModalWatch watch([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    errorText = box->text();
    reportShownUnderTheBox = form.TransferReport() != nullptr && form.TransferReport()->isVisible();
    box->button(QMessageBox::Ok)->click();
  });
  Start();
  EXPECT_EQ(watch.Fired(), 1);
  EXPECT_TRUE(errorText.contains(QStringLiteral("prof_m"))) << errorText.toStdString();
  EXPECT_FALSE(reportShownUnderTheBox);
  ReportWindow* report = form.TransferReport();
  ASSERT_NE(report, nullptr);
  EXPECT_TRUE(report->isVisible());
  const QString text = report->MemReport->toPlainText();
  EXPECT_EQ(LinesWith(text, U("- أعمدة ناقصة أو لا تقبل قيمتها: 1")), 1) << text.toStdString();
  EXPECT_EQ(LinesWith(text, U("  prof_m: العمود غير موجود في الجدول؛ 1 تلميذ")), 1)
      << text.toStdString();
}

TEST_F(TransferReportTest, ClosingTheMainWindowEndsTheLoopAndTakesTheReportWithIt) {
  WriteSchoolToFix();
  WriteStudentTable(target);
  Start();
  ReportWindow* report = form.TransferReport();
  ASSERT_NE(report, nullptr);
  ASSERT_TRUE(report->isVisible());
  report->activateWindow();  // the report in front, as after the run

  bool loopEndedByClose = false;
  const auto connection =
      QObject::connect(qApp, &QGuiApplication::lastWindowClosed, [&] { loopEndedByClose = true; });
  // A safety net so that a fault here cannot hang the suite.
  QTimer safety;
  safety.setSingleShot(true);
  QObject::connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  safety.start(30000);
  QTimer::singleShot(0, &form, [&] { QTest::mouseClick(form.RzBitBtn2, Qt::LeftButton); });
  const int code = QApplication::exec();
  QObject::disconnect(connection);

  EXPECT_EQ(code, 0);
  EXPECT_TRUE(loopEndedByClose);
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(report->isVisible());
}

}  // namespace

}  // namespace eleve
