// The level report end to end: a school written into a real pedagogy
// database, checked (or transferred) into a real student table, and what the
// report says of it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "LevelWatcher.h"
#include "NearMissSchool.h"
#include "ReportText.h"
#include "RunTestSupport.h"

namespace eleve {

namespace {

const LevelReport::SubjectName* NameOf(const LevelReport& report, const std::string& name) {
  for (const auto& entry : report.subjectNames)
    if (entry.name == name) return &entry;
  return nullptr;
}

int Empty(const LevelReport& report, const std::string& column, LevelReport::EmptyReason reason) {
  const auto at = report.emptyColumns.find(column);
  if (at == report.emptyColumns.end()) return 0;
  const auto count = at->second.find(reason);
  return count == at->second.end() ? 0 : count->second;
}

TEST(LevelReport, ACheckReportsEveryNearMissOfTheSchoolAndWritesNothing) {
  RunSetting setting;
  // The student table without the column adresse, in DOS 864, which has no é.
  std::filesystem::remove(setting.targetPath);
  ParadoxCreateOptions options;
  options.codePage = 864;
  CreateParadoxTable(setting.targetPath, StudentColumns({"adresse"}), options);
  WriteNearMissSchool(setting.Source());
  setting.EndSource();
  const FileState target = FileStateOf(setting.targetPath);
  const FileState source = FileStateOf(setting.sourcePath);

  TransferRun run(setting.view);
  LevelWatcher watcher(false);
  run.SetWatcher(&watcher);
  run.Check();
  const LevelReport& report = watcher.Report();

  EXPECT_TRUE(FileStateOf(setting.targetPath) == target) << "the check touched the student table";
  EXPECT_TRUE(FileStateOf(setting.sourcePath) == source) << "the check touched the pedagogy database";
  EXPECT_EQ(setting.view.Only("message:"), std::vector<std::string>{});

  // Subject names: the two near misses with their hints, a name that works.
  using Reason = LevelReport::EmptyReason;
  const struct {
    const char* name;
    uint8_t hintSubject;
    const char* hintVariant;
  } misses[] = {{"التربية  البدنية", 10, "التربية البدنية"}, {"الاجتماعيات", 5, "الإجتماعيات"}};
  for (const auto& miss : misses) {
    const LevelReport::SubjectName* entry = NameOf(report, miss.name);
    ASSERT_NE(entry, nullptr) << miss.name;
    EXPECT_TRUE(entry->subjects.empty()) << miss.name;
    EXPECT_EQ(entry->usedAs, 0) << miss.name;
    ASSERT_FALSE(entry->hints.empty()) << miss.name;
    EXPECT_EQ(entry->hints.front().subject, miss.hintSubject) << miss.name;
    EXPECT_EQ(entry->hints.front().variant, miss.hintVariant) << miss.name;
  }
  EXPECT_EQ(report.UnrecognisedNames(), 2);
  const LevelReport::SubjectName* arabic = NameOf(report, "اللغة العربية");
  ASSERT_NE(arabic, nullptr);
  EXPECT_EQ(arabic->usedAs, 4);
  EXPECT_EQ(arabic->places, (std::vector<std::string>{"BACBEFM1", "4م1 MA3"}));
  // In the text each Latin run stands between the isolates LRI and PDI, so
  // that a right-to-left line reads in its written order.
  EXPECT_NE(ReportText(report).find("\n  «اللغة العربية»: المادة 4 [\u2066BACBEFM1\u2069، 4م1 \u2066MA3\u2069]\n"),
            std::string::npos)
      << ReportText(report);

  // Exam slots: slot 10 names a subject without an exam column.
  ASSERT_EQ(report.examSlots.size(), 12u);
  EXPECT_EQ(report.examSlots[9].subject, 0);
  EXPECT_EQ(report.examSlots[9].column, "");
  EXPECT_EQ(report.examSlots[1].column, "EX1");

  // Students: three walked (the second twice), four counted, one not listed.
  EXPECT_EQ(report.counted, 4);
  EXPECT_EQ(report.listed, 3);
  EXPECT_EQ(report.NotListed(), 1);
  ASSERT_EQ(report.countedTwice.size(), 1u);
  EXPECT_EQ(report.countedTwice[0].id, 2);
  EXPECT_EQ(report.countedTwice[0].times, 2);
  EXPECT_EQ(report.classesWithoutStudents, std::vector<std::string>{"4م2"});
  EXPECT_EQ(report.trimesterRowsSkipped, 1);
  EXPECT_EQ(report.skippedIdmats, std::vector<int32_t>{17});

  // Empty columns and why, for each of the three records.
  EXPECT_EQ(Empty(report, "EX11", Reason::NoExamSlot), 3);  // drawing: no slot
  EXPECT_EQ(Empty(report, "EX13", Reason::NoExamSlot), 3);  // music: no slot
  EXPECT_EQ(Empty(report, "EX1", Reason::NoExamSlot), 0);
  EXPECT_EQ(Empty(report, "N41", Reason::ClassLacksSubject), 3);  // "التربية  البدنية" is no name of PE
  EXPECT_EQ(Empty(report, "N21", Reason::ClassLacksSubject), 3);  // nor "الاجتماعيات" of history
  EXPECT_EQ(Empty(report, "N14", Reason::NoTrimesterRow), 2);     // only the first student has Arabic
  EXPECT_EQ(Empty(report, "lieu_nais", Reason::EmptyInSource), 3);

  // Texts kept in part: the long name cut to its 30 characters (kept in
  // the code page's letter forms), the missing letter written as '?'.
  ASSERT_EQ(report.textLosses.size(), 3u);
  EXPECT_EQ(report.textLosses[0].column, "nom");
  EXPECT_TRUE(report.textLosses[0].cut);
  EXPECT_FALSE(report.textLosses[0].lostLetters);
  EXPECT_EQ(report.textLosses[0].width, 30);
  EXPECT_EQ(report.textLosses[0].student, "123450001 " + std::string("عبد الرحمان بن محمد الأمين بن عبد القادر"));
  for (size_t i : {1u, 2u}) {
    EXPECT_EQ(report.textLosses[i].column, "prenom");
    EXPECT_TRUE(report.textLosses[i].lostLetters);
    EXPECT_FALSE(report.textLosses[i].cut);
    EXPECT_EQ(report.textLosses[i].kept, "H?l?ne");
  }

  // The column the table lacks, for every student.
  ASSERT_EQ(report.refusals.size(), 1u);
  EXPECT_EQ(report.refusals[0].column, "adresse");
  EXPECT_TRUE(report.refusals[0].missing);
  EXPECT_FALSE(report.refusals[0].dropped);
  EXPECT_EQ(report.refusals[0].students, 3);
  EXPECT_FALSE(report.Clean());
}

TEST(LevelReport, ACleanSchoolReportsNothingToFix) {
  RunSetting setting;
  setting.Source().AddLevel({"رياضيات"});
  setting.Source().AddClass(1, 20, "4م1", {"رياضيات"});
  for (int id = 1; id <= 2; ++id) {
    setting.Source().AddStudent(PlainStudent(id, id, 20));
    setting.Source().AddTrimester(id, 1, 12, 13, 14);
  }
  for (bool writing : {false, true}) {
    TransferRun run(setting.view);
    LevelWatcher watcher(writing);
    run.SetWatcher(&watcher);
    setting.EndSource();
    if (writing) run.Start();
    else run.Check();
    const LevelReport& report = watcher.Report();
    EXPECT_TRUE(report.Clean()) << ReportText(report);
    EXPECT_EQ(ShortReportText(report), "");
    EXPECT_NE(ReportText(report).find("لا شيء يحتاج إلى تصحيح"), std::string::npos);
  }
}

// Values typed into columns the run does not write, or a VirtualStore copy,
// make the report worth a look after a run that began; a start request that
// ended in a start message replaced nothing, and shows its message alone.
TEST(LevelReport, TypedColumnsAndACopyCallForALookOnlyOnceTheLevelWasRead) {
  struct Case {
    const char* what;
    bool levelRead, typedColumns, copy, worthALook;
  };
  const Case cases[] = {
      {"a start message, nothing else", false, false, false, false},
      {"a start message over a table with typed columns", false, true, false, false},
      {"a start message over a table with a VirtualStore copy", false, false, true, false},
      {"a run, nothing to say", true, false, false, false},
      {"a run over a table with typed columns", true, true, false, true},
      {"a run over a table with a VirtualStore copy", true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LevelReport report;
    report.levelRead = c.levelRead;
    if (c.typedColumns) report.columnsNotWritten.push_back({"DECISION", 3});
    if (c.copy) report.virtualStoreCopy = "C:\\Users\\u\\AppData\\Local\\VirtualStore\\BD_VUVO\\ELEVE.DB";
    EXPECT_EQ(report.WorthALook(), c.worthALook);
  }
}

}  // namespace

// Latin runs of every kind in a right-to-left line: a column name, a quoted
// value, an English message with its own quotes, a name with accented
// letters, each isolated whole; digits and Arabic stay outside.
TEST(ReportText, IsolatesEachLatinRunWhole) {
  LevelReport report;
  report.written = true;
  LevelReport::Refusal refusal;
  refusal.column = "date_nais";
  refusal.dropped = true;
  refusal.students = 1;
  refusal.firstStudent = "123450001 Hélène";
  refusal.firstValue = "x";
  refusal.message = "Cannot convert 'x' to a date.";
  report.refusals.push_back(refusal);
  report.skippedIdmats = {17};
  report.trimesterRowsSkipped = 1;
  const std::string text = ReportText(report);
  const std::string lri = "\u2066";
  const std::string pdi = "\u2069";
  for (const std::string& line :
       {"  " + lri + "date_nais" + pdi + ": لا يقبل «" + lri + "x" + pdi + "» (" + lri + "Cannot convert 'x' to a date" + pdi +
            ".)؛ 1 تلميذ، أولهم 123450001 " + lri + "Hélène" + pdi + "؛ تُترك القيمة ويُكتب التلميذ\n",
        "  " + lri + "IDMAT 17" + pdi + "\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_EQ(text.find("←"), std::string::npos);
}

}  // namespace eleve
