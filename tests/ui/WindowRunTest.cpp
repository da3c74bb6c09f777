// The main window driving real runs: each start message with the focus
// afterwards, a whole run on a real pedagogy database and student table seen
// through the window's controls, a close request during a run, a class name
// that looks like markup, birth dates under the locale, and a failure of the
// run reaching the general error box.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <optional>

#include "ModalWatch.h"
#include "PlainTextCheck.h"
#include "paradox/ParadoxReader.h"
#include "QtPrint.h"
#include "common/RegionalSettings.h"
#include "RunTestSupport.h"
#include "SampleTarget.h"
#include "SourceFixture.h"
#include "TempDir.h"
#include "Unit1.h"
#include "Unit3.h"

namespace eleve {

namespace {

QString U(const std::string& utf8) { return QString::fromStdString(utf8); }

const char* const kReady = "جاهز .. للبدء في العمل إظغط على زر البدء";

// A school of three classes (the second without students) and five students.
void WriteSchool(const std::string& path) {
  SourceFixture source(path);
  source.AddLevel({"رياضيات"});
  const std::vector<std::string> subjects(13, "فلسفة");
  source.AddClass(1, 20, "4م1", subjects);
  source.AddClass(2, 21, "4م2", subjects);
  source.AddClass(3, 22, "4م3", subjects);
  for (int id = 1; id <= 5; ++id) source.AddStudent(PlainStudent(id, id, id <= 3 ? 20 : 22));
}

std::vector<std::string> Codes(const std::string& table) {
  std::vector<std::string> codes;
  for (const ParadoxRow& row : ParadoxReader(table).ReadRows()) codes.push_back(row.Text("CODE_E").value_or(""));
  return codes;
}

// Types text key by key, as a keyboard with Arabic-Indic digits gives it
// (QTest's key clicks know only Latin-1 keys).
void TypeInto(QWidget* box, const QString& text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(box, &press);
    QApplication::sendEvent(box, &release);
  }
}

// The window with its message dialog, shown, on files in a fresh folder.
class WindowRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form.SetDlgs(&dlgs);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  }
  void UsePaths(const std::string& source, const std::string& target) {
    form.EdtPed->setText(U(source));
    form.EdtOrient->setText(U(target));
  }
  TempDir dir;
  std::string source = dir.File("data.ib");
  std::string target = dir.File("ELEVE.DB");
  TForm2 form;
  TDlgs dlgs{&form};
};

TEST_F(WindowRunTest, EachStartMessageIsShownAndMovesTheFocus) {
  WriteSampleTarget(target, SampleTargetOptions{});
  const std::string notATable = dir.File("notes.db");
  const std::string notADatabase = dir.File("notes.ib");
  for (const std::string& path : {notATable, notADatabase}) {
    QFile file(U(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not what the box names\n");
  }
  const std::string missing = dir.File("missing.ib");
  const std::string messageA =
      "لا أستطيع الاتصال بقاعدة برنامج تسيير عملية التوجيه لأن الملف المحدد غير موجود";
  const std::string messageB = "لا أستطيع الاتصال بقاعدة بيانات rorirodiz لأن الملف المحدد غير موجود";
  const std::string messageC =
      "لا أستطيع الاتصال بقاعدة معطيات برنامج تسيير التوجيه لأن الملف المحدد غير صالح";
  const std::string messageD = "لا أستطيع الاتصال بقاعدة بيانات rorirodiz ";
  const std::string pickValid = "قم بتحديد مسار ملف صالح";
  const std::string engineHint =
      "تأكد من أن محرك قواعد interbase مثبت على جهازك وأنه قيد التشغيل وذلك من لوحة التحكم";
  const struct {
    std::string target, source;
    std::string title, caption, info;
    QWidget* focus;  // after the message; Start keeps it when the focus is not moved
  } cases[] = {
      {"", missing, messageA, "ملف غير مجود", pickValid, form.EdtOrient},
      {dir.File("none.db"), missing, messageA, "ملف غير مجود", pickValid, form.EdtOrient},
      {dir.Path(), missing, messageA, "ملف غير مجود", pickValid, form.EdtOrient},
      {target, missing, messageB, "ملف غير مجود", pickValid, form.EdtPed},
      {notATable, missing, messageB, "ملف غير مجود", pickValid, form.EdtPed},
      {notATable, notADatabase, messageC, "ملف غير صالح", pickValid, form.EdtOrient},
      {target, notADatabase, messageD, "خطأ في الاتصال", engineHint, form.RzBitBtn1},
  };
  for (const auto& c : cases) {
    UsePaths(c.source, c.target);
    form.EdtEtbCode->setFocus();
    QString title, caption, info;
    ModalWatch watch([&](QWidget* modal) {
      EXPECT_EQ(modal, &dlgs);
      title = dlgs.LabTitre->text();
      caption = dlgs.windowTitle();
      info = dlgs.LabInfo->text();
      dlgs.BtnNo->click();
    });
    QTest::mouseClick(form.RzBitBtn1, Qt::LeftButton);
    EXPECT_EQ(watch.Fired(), 1) << c.target << " " << c.source;
    EXPECT_EQ(title, U(c.title));
    EXPECT_EQ(caption, U(c.caption));
    EXPECT_EQ(info, U(c.info));
    // The window's own focus control: it has it again once the window is active.
    EXPECT_EQ(form.focusWidget(), c.focus) << c.target << " " << c.source;
    EXPECT_TRUE(form.RzBitBtn1->isEnabled());
    EXPECT_EQ(form.LabProgress->text(), U(kReady));
    EXPECT_EQ(form.ProgressBar1->value(), 0);
  }
}

// What the window showed each time the run let events through.
struct Sample {
  QString status;
  int position = 0;
  int maximum = 0;
  bool startEnabled = true;
};

TEST_F(WindowRunTest, AFullRunMovesTheStatusAndTheBarAndDisablesStart) {
  WriteSchool(source);
  WriteSampleTarget(target, SampleTargetOptions{});
  UsePaths(source, target);
  form.EdtEtbCode->setText("12345");

  std::vector<Sample> samples;
  QTimer watcher;
  watcher.setInterval(0);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    samples.push_back({form.LabProgress->text(), form.ProgressBar1->value(),
                       form.ProgressBar1->maximum(), form.RzBitBtn1->isEnabled()});
    // A change of the school code during the run applies to later records.
    if (form.ProgressBar1->value() == 2) form.EdtEtbCode->setText("777");
  });
  watcher.start();
  form.EdtOrient->setFocus();
  QTest::keyClick(form.EdtOrient, Qt::Key_Return);
  ASSERT_EQ(QApplication::focusWidget(), form.RzBitBtn1);
  QTest::keyClick(form.RzBitBtn1, Qt::Key_Return);  // Enter on Start presses it
  watcher.stop();

  ASSERT_FALSE(samples.empty());
  std::vector<QString> statuses;
  int lastPosition = 0;
  for (const Sample& s : samples) {
    if (statuses.empty() || statuses.back() != s.status) statuses.push_back(s.status);
    EXPECT_FALSE(s.startEnabled);
    EXPECT_EQ(s.maximum, 5);
    EXPECT_GE(s.position, lastPosition);
    lastPosition = s.position;
  }
  const QString classStatus = U("معالجة الفوج التربوي ");
  EXPECT_EQ(statuses, (std::vector<QString>{classStatus + U("4م1"), classStatus + U("4م2"),
                                            classStatus + U("4م3")}));
  EXPECT_EQ(lastPosition, 5);

  EXPECT_EQ(form.LabProgress->text(), U("انتهت العملية"));
  EXPECT_EQ(form.LabProgress->x() + form.LabProgress->width(), 415);
  EXPECT_EQ(form.ProgressBar1->value(), 0);
  EXPECT_FALSE(form.RzBitBtn1->isEnabled());
  EXPECT_EQ(form.IndexEtu, 5);
  EXPECT_EQ(Codes(target), (std::vector<std::string>{"123450001", "123450002", "7770003",
                                                     "7770004", "7770005"}));
  // Finished: Start takes no click any more.
  QTest::mouseClick(form.RzBitBtn1, Qt::LeftButton);
  EXPECT_EQ(form.LabProgress->text(), U("انتهت العملية"));
}

TEST_F(WindowRunTest, ACloseRequestDuringARunLetsItFinishThenEndsTheLoop) {
  WriteSchool(source);
  WriteSampleTarget(target, SampleTargetOptions{});
  UsePaths(source, target);

  QString statusWhenClosed;
  bool closeRequested = false;
  int positionWhenClosed = 0;
  // What the window showed each time the run let events through after the close.
  int laterSamples = 0, laterHidden = 0, laterPosition = 0;
  QTimer closer;
  closer.setInterval(0);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (closeRequested) {
      ++laterSamples;
      if (!form.isVisible()) ++laterHidden;
      laterPosition = std::max(laterPosition, form.ProgressBar1->value());
      return;
    }
    if (form.ProgressBar1->value() < 1) return;
    closeRequested = true;
    statusWhenClosed = form.LabProgress->text();
    positionWhenClosed = form.ProgressBar1->value();
    QTest::mouseClick(form.RzBitBtn2, Qt::LeftButton);  // Close, in the middle of the run
  });
  bool loopEndedByClose = false;
  QObject::connect(qApp, &QGuiApplication::lastWindowClosed, [&] { loopEndedByClose = true; });
  // A safety net so that a fault here cannot hang the suite.
  QTimer::singleShot(60000, qApp, [] { QCoreApplication::exit(1); });
  bool visibleWhenTheRunReturned = false;
  QTimer::singleShot(0, &form, [&] {
    closer.start();
    QTest::mouseClick(form.RzBitBtn1, Qt::LeftButton);
    closer.stop();
    visibleWhenTheRunReturned = form.isVisible();
  });
  const int code = QApplication::exec();

  EXPECT_EQ(code, 0);
  EXPECT_TRUE(closeRequested);
  // The window stayed on screen while the run went on posting records.
  EXPECT_GT(laterSamples, 0);
  EXPECT_EQ(laterHidden, 0);
  EXPECT_GT(laterPosition, positionWhenClosed);
  EXPECT_EQ(laterPosition, 5);
  // Then, the run returned, it closed and the loop ended.
  EXPECT_FALSE(visibleWhenTheRunReturned);
  EXPECT_TRUE(loopEndedByClose);
  EXPECT_EQ(statusWhenClosed, U("معالجة الفوج التربوي 4م1"));
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.LabProgress->text(), U("انتهت العملية"));
  EXPECT_EQ(Codes(target).size(), 5u);
  // The school has a class without students, but a window about to close
  // opens no report.
  EXPECT_EQ(form.TransferReport(), nullptr);
}

TEST_F(WindowRunTest, ClosingWhenNoRunIsUnderWayClosesAtOnce) {
  form.RzBitBtn2->click();
  EXPECT_FALSE(form.isVisible());
}

// A class name from the database that looks like markup is shown in the
// status label as it stands, the label sized to the whole text.
TEST_F(WindowRunTest, AMarkupLookingClassNameIsShownAsItStands) {
  const std::string className = "<b>4M1</b> &amp; <i>x</i>";
  {
    SourceFixture school(source);
    school.AddLevel({"رياضيات"});
    school.AddClass(1, 20, className, std::vector<std::string>(13, "فلسفة"));
    school.AddStudent(PlainStudent(1, 1, 20));
  }
  WriteSampleTarget(target, SampleTargetOptions{});
  UsePaths(source, target);
  QString shown;
  bool plain = false;
  int width = 0, textWidth = 0;
  QTimer watcher;
  watcher.setInterval(0);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (!shown.isEmpty() || !form.LabProgress->text().startsWith(U("معالجة"))) return;
    shown = form.LabProgress->text();
    plain = ShowsAsItStands(form.LabProgress);
    width = form.LabProgress->width();
    textWidth = form.LabProgress->fontMetrics().horizontalAdvance(shown);
  });
  watcher.start();
  QTest::mouseClick(form.RzBitBtn1, Qt::LeftButton);
  watcher.stop();
  EXPECT_EQ(shown, U("معالجة الفوج التربوي ") + U(className));
  EXPECT_TRUE(plain);
  EXPECT_GE(width, textWidth);
  EXPECT_EQ(Codes(target).size(), 1u);
}

// Birth dates through the window under the process's locale (the suite runs
// once more under an Arabic one, whose own date format names the month):
// written into a date column and into a text column, read back as the days;
// a school code typed in Arabic-Indic digits arrives as ASCII digits.
TEST_F(WindowRunTest, BirthDatesAndAnArabicIndicSchoolCodeReadBackUnderTheLocale) {
  const CivilDateTime births[] = {{2009, 6, 19}, {2008, 2, 29}, {2010, 12, 1}, {2011, 1, 13}};
  {
    SourceFixture school(source);
    school.AddLevel({"رياضيات"});
    school.AddClass(1, 20, "4م1", std::vector<std::string>(13, "فلسفة"));
    int id = 0;
    for (const CivilDateTime& birth : births) {
      ++id;
      SourceFixture::Student s = PlainStudent(id, id, 20);
      s.daten = birth;
      s.m[0] = 12.345;
      school.AddStudent(s);
    }
  }
  const RegionalSettings& regional = RegionalSettings::Current();
  const std::string textTarget = dir.File("TEXT/ELEVE.DB");
  QDir().mkpath(U(dir.File("TEXT")));
  WriteStudentTable(target);
  WriteStudentTableWithText(textTarget, {"date_nais", "N1"});
  const char* const typedCodes[] = {"\u0661\u0662\u0663\u0664\u0665", "\u06F0\u06F7\u06F1"};
  const char* const writtenCodes[] = {"12345", "071"};

  // One window per table: a finished run needs a new start of the program.
  for (int t = 0; t < 2; ++t) {
    const std::string& table = t == 0 ? target : textTarget;
    SCOPED_TRACE(table);
    TForm2 window;
    TDlgs messages{&window};
    window.SetDlgs(&messages);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.EdtPed->setText(U(source));
    window.EdtOrient->setText(U(table));
    window.EdtEtbCode->clear();
    window.EdtEtbCode->setFocus();
    TypeInto(window.EdtEtbCode, U(typedCodes[t]));
    QTest::mouseClick(window.RzBitBtn1, Qt::LeftButton);
    ASSERT_EQ(window.LabProgress->text(), U("انتهت العملية"));

    const std::vector<ParadoxRow> rows = TargetRows(table);
    ASSERT_EQ(rows.size(), std::size(births));
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].Text("CODE_E"), writtenCodes[t] + std::string("000") + std::to_string(i + 1));
      const std::string date = rows[i].Text("date_nais").value_or("");
      const std::string mark = rows[i].Text("N1").value_or("");
      if (t == 0) {
        char iso[16];
        std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", births[i].year, births[i].month, births[i].day);
        EXPECT_EQ(date, iso);
        EXPECT_EQ(mark, "12.345");
      } else {
        EXPECT_NE(date.find(std::to_string(births[i].year)), std::string::npos) << date;
        EXPECT_EQ(regional.ParseDate(date), births[i]) << date;
        EXPECT_EQ(regional.ParseDecimal(mark), 12.345) << mark;
      }
    }
  }
}

TEST_F(WindowRunTest, AFailureInTheRunIsShownInTheGeneralErrorBox) {
  WriteSchool(source);
  WriteStudentTable(target, {"prof_m"});
  const std::string before = FileBytes(target);
  UsePaths(source, target);
  QString text, caption;
  ModalWatch watch([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    text = box->text();
    caption = box->windowTitle();
    box->button(QMessageBox::Ok)->click();
  });
  QTest::mouseClick(form.RzBitBtn1, Qt::LeftButton);
  EXPECT_EQ(watch.Fired(), 1);
  EXPECT_TRUE(text.contains(QStringLiteral("Table1"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("prof_m"))) << text.toStdString();
  EXPECT_TRUE(text.endsWith(QLatin1Char('.')));
  EXPECT_FALSE(caption.isEmpty());
  // The window carries on; the run stopped inside the first class, before
  // its first record was posted, so nothing of it reached the table.
  EXPECT_TRUE(form.isVisible());
  EXPECT_FALSE(form.RzBitBtn1->isEnabled());
  EXPECT_EQ(form.LabProgress->text(), U("معالجة الفوج التربوي 4م1"));
  EXPECT_EQ(FileBytes(target), before);
  form.EdtEtbCode->setText("still works");
  EXPECT_EQ(form.GetSchoolCode(), "still works");
}

}  // namespace

}  // namespace eleve
