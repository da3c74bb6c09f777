// The start request and the run end to end: a real pedagogy database made by
// the fixture, a real Paradox student table, and a view that records what the
// window would have been told.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/DataError.h"
#include "RunTestSupport.h"

namespace eleve {

namespace {

std::string Shown(const ParadoxRow& row, const std::string& column) {
  return row.Text(column).value_or("");
}

std::vector<std::string> Column(const std::vector<ParadoxRow>& rows, const std::string& column) {
  std::vector<std::string> values;
  for (const ParadoxRow& row : rows) values.push_back(Shown(row, column));
  return values;
}

// ---------------------------------------------------------------------------
// Ordinals, order and what the window is told along the way.

// Three classes at the level (the second without students), students listed
// out of order, and students that must not be written.
void FillThreeClasses(SourceFixture& source) {
  source.AddLevel({});
  source.AddClass(1, 20, "4م1", {});
  source.AddClass(2, 21, "4م2", {});
  source.AddClass(3, 22, "4م3", {});
  source.AddClass(4, 30, "3م1", {}, 54);  // another level: never walked
  source.AddStudent(PlainStudent(1, 3, 20));
  source.AddStudent(PlainStudent(2, 1, 20));
  source.AddStudent(PlainStudent(3, 2, 20));
  source.AddStudent(PlainStudent(4, 1, 22));
  source.AddStudent(PlainStudent(5, 2, 22));
  source.AddStudent(PlainStudent(6, 1, 99));  // counted, but its class has no row
  SourceFixture::Student notActive = PlainStudent(7, 4, 20);
  notActive.magic = "x";
  source.AddStudent(notActive);
  SourceFixture::Student noOrient = PlainStudent(8, 5, 20);
  noOrient.hasOrient = false;
  source.AddStudent(noOrient);
  SourceFixture::Student otherLevel = PlainStudent(9, 6, 20);
  otherLevel.indb = 54;
  source.AddStudent(otherLevel);
}

TEST(TransferRun, NumbersStudentsAcrossClassesAndClassesWithoutStudents) {
  RunSetting setting;
  FillThreeClasses(setting.Source());
  setting.Start();

  const std::vector<ParadoxRow> rows = TargetRows(setting.targetPath);
  EXPECT_EQ(Column(rows, "nom"),
            (std::vector<std::string>{"طالب2", "طالب3", "طالب1", "طالب4", "طالب5"}));
  EXPECT_EQ(Column(rows, "CODE_E"), (std::vector<std::string>{"123450001", "123450002", "123450003",
                                                              "123450004", "123450005"}));
  EXPECT_EQ(Column(rows, "class"), (std::vector<std::string>{"1", "1", "1", "3", "3"}));

  // The count (6) includes the student whose class has no row: the bar stops
  // one short of its maximum and goes back to 0 at the end.
  const std::vector<std::string> expected = {
      "stop?", "position:0", "max:6", "start:0",
      "status:" + kClassStatus + "4م1", "pending",
      "step", "pending", "step", "pending", "step", "pending",
      "status:" + kClassStatus + "4م2", "pending",
      "status:" + kClassStatus + "4م3", "pending",
      "step", "pending", "step", "pending",
      "position:0", "status:" + kFinished};
  EXPECT_EQ(setting.view.events, expected);
  EXPECT_EQ(setting.view.highestPosition, 5);
}

TEST(TransferRun, ReportsCountsAndEmptiesTheStaleRowsFirst) {
  RunSetting setting;
  ASSERT_GT(ParadoxReader(setting.targetPath).RecordCount(), 0) << "the sample table holds stale rows";
  FillThreeClasses(setting.Source());
  TransferRun run(setting.view);
  setting.Start(run);
  EXPECT_EQ(run.RecordsPosted(), 5);
  EXPECT_EQ(run.ClassOrdinal(), 3);
  EXPECT_EQ(run.IndexEtu, 5);
  EXPECT_EQ(ParadoxReader(setting.targetPath).RecordCount(), 5);
}

TEST(TransferRun, TwoRunsInARowLeaveOnlyTheSecondRunsRecords) {
  RunSetting setting;
  FillThreeClasses(setting.Source());
  setting.Start();
  setting.view.schoolCode = "2";
  TransferRun second(setting.view);
  second.Start();
  EXPECT_EQ(Column(TargetRows(setting.targetPath), "CODE_E"),
            (std::vector<std::string>{"20001", "20002", "20003", "20004", "20005"}));
}

TEST(TransferRun, ALevelWithoutClassesLeavesTheTargetEmpty) {
  RunSetting setting;
  setting.Source().AddLevel({});
  setting.Source().AddStudent(PlainStudent(1, 1, 20));  // counted, never walked
  setting.Start();
  EXPECT_EQ(ParadoxReader(setting.targetPath).RecordCount(), 0);
  const std::vector<std::string> expected = {"stop?", "position:0", "max:1", "start:0", "position:0",
                                             "status:" + kFinished};
  EXPECT_EQ(setting.view.events, expected);
}

TEST(TransferRun, ReadsTheSchoolCodeForEveryRecord) {
  RunSetting setting;
  setting.Source().AddLevel({});
  setting.Source().AddClass(1, 20, "4م1", {});
  for (int id = 1; id <= 3; ++id) setting.Source().AddStudent(PlainStudent(id, id, 20));
  setting.view.schoolCode = "";
  int posted = 0;
  setting.view.onPending = [&] {
    // The user edits the box while the run yields after the first record.
    if (setting.view.Only("step").size() == 1 && posted++ == 0) setting.view.schoolCode = " 07";
  };
  setting.Start();
  EXPECT_EQ(Column(TargetRows(setting.targetPath), "CODE_E"),
            (std::vector<std::string>{"0001", " 070002", " 070003"}));
}

TEST(TransferRun, TheProgressBarNeverPassesItsMaximum) {
  // Two class rows with the same class number walk its students twice, but
  // the count takes them once: six records for a bar of three.
  RunSetting setting;
  setting.Source().AddLevel({});
  setting.Source().AddClass(1, 20, "4م1", {});
  setting.Source().AddClass(2, 20, "4م1 مكرر", {});
  for (int id = 1; id <= 3; ++id) setting.Source().AddStudent(PlainStudent(id, id, 20));
  TransferRun run(setting.view);
  setting.Start(run);
  EXPECT_EQ(run.RecordsPosted(), 6);
  EXPECT_EQ(setting.view.barMaximum, 3);
  EXPECT_EQ(setting.view.highestPosition, 3);
  EXPECT_EQ(setting.view.Only("step").size(), 3u);
  EXPECT_EQ(setting.view.Only("pending").size(), 2u + 6u);
}

// ---------------------------------------------------------------------------
// The four messages, and what each leaves behind.

struct MessageCase {
  const char* what;
  std::function<void(RunSetting&)> arrange;
  std::vector<std::string> events;
  bool targetUntouched;
};

TEST(TransferRun, AnswersEachStartFailureWithItsMessage) {
  const MessageCase cases[] = {
      {"empty target path", [](RunSetting& s) { s.view.targetPath = ""; }, {kMessageA, "focus:target"},
       true},
      {"missing target", [](RunSetting& s) { s.view.targetPath = s.dir.File("NONE.DB"); },
       {kMessageA, "focus:target"}, true},
      {"target is a folder",
       [](RunSetting& s) {
         std::filesystem::create_directory(s.dir.File("folder.DB"));
         s.view.targetPath = s.dir.File("folder.DB");
       },
       {kMessageA, "focus:target"}, true},
      {"both missing",
       [](RunSetting& s) {
         s.view.targetPath = s.dir.File("NONE.DB");
         s.view.sourcePath = s.dir.File("none.ib");
       },
       {kMessageA, "focus:target"}, true},
      {"missing source", [](RunSetting& s) { s.view.sourcePath = s.dir.File("none.ib"); },
       {kMessageB, "focus:source"}, true},
      {"empty source path", [](RunSetting& s) { s.view.sourcePath = ""; }, {kMessageB, "focus:source"},
       true},
      {"target is no table",
       [](RunSetting& s) {
         std::ofstream(s.dir.File("TEXT.DB")) << "name;class\nAmina;1\n";
         s.view.targetPath = s.dir.File("TEXT.DB");
       },
       {kMessageC, "focus:target"}, true},
      {"source is no database",
       [](RunSetting& s) {
         std::ofstream(s.dir.File("notes.ib")) << std::string(8192, 'x');
         s.view.sourcePath = s.dir.File("notes.ib");
       },
       {kMessageD}, true},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.what);
    RunSetting setting;
    FillThreeClasses(setting.Source());
    c.arrange(setting);
    const std::string before = FileBytes(setting.view.targetPath);
    setting.Start();
    // Nothing but the message and the focus: the status text and the bar stay.
    EXPECT_EQ(setting.view.events, c.events);
    if (c.targetUntouched && !setting.view.targetPath.empty()) {
      EXPECT_TRUE(FileBytes(setting.view.targetPath) == before) << "the student table was changed";
    }
    // The student table itself keeps its stale rows in every case.
    EXPECT_EQ(ParadoxReader(setting.targetPath).RecordCount(), 3);
  }
}

TEST(TransferRun, ASourceThatCannotBeOpenedLeavesTheStudentTableAsItWas) {
  RunSetting setting;
  FillThreeClasses(setting.Source());
  std::ofstream(setting.dir.File("broken.ib")) << std::string(4096, '\0');
  setting.view.sourcePath = setting.dir.File("broken.ib");
  const std::string before = FileBytes(setting.targetPath);
  const int staleRows = ParadoxReader(setting.targetPath).RecordCount();
  setting.Start();
  EXPECT_EQ(setting.view.events, std::vector<std::string>{kMessageD});
  EXPECT_TRUE(FileBytes(setting.targetPath) == before) << "the student table was changed";
  EXPECT_EQ(ParadoxReader(setting.targetPath).RecordCount(), staleRows);

  // The same run object then succeeds once the path is right.
  setting.view.events.clear();
  setting.view.sourcePath = setting.sourcePath;
  TransferRun run(setting.view);
  run.Start();
  EXPECT_EQ(run.RecordsPosted(), 5);
  EXPECT_EQ(ParadoxReader(setting.targetPath).RecordCount(), 5);
}

TEST(TransferRun, AStopAskedForBeforeTheRunLeavesTheStudentTableAsItWas) {
  RunSetting setting;
  FillThreeClasses(setting.Source());
  setting.view.stop = true;
  const std::string before = FileBytes(setting.targetPath);
  TransferRun run(setting.view);
  setting.Start(run);
  EXPECT_EQ(setting.view.events, std::vector<std::string>{"stop?"});
  EXPECT_TRUE(FileBytes(setting.targetPath) == before) << "the student table was changed";
  EXPECT_EQ(run.RecordsPosted(), 0);
}

TEST(TransferRun, AStartRequestAfterAMessageStartsAfresh) {
  RunSetting setting;
  FillThreeClasses(setting.Source());
  TransferRun run(setting.view);
  setting.view.targetPath = "";
  setting.Start(run);
  ASSERT_EQ(setting.view.events, (std::vector<std::string>{kMessageA, "focus:target"}));
  setting.view.targetPath = setting.targetPath;
  run.Start();
  EXPECT_EQ(run.RecordsPosted(), 5);
  EXPECT_EQ(setting.view.Only("status:").back(), "status:" + kFinished);
}

// ---------------------------------------------------------------------------
// Small pure parts of the run object.

TEST(TransferRun, PadIndexEtuWritesAtLeastFourDigits) {
  RecordingView view;
  TransferRun run(view);
  const std::map<int32_t, std::string> cases = {
      {1, "0001"},         {9, "0009"},     {10, "0010"},   {99, "0099"},     {100, "0100"},
      {999, "0999"},       {1000, "1000"},  {9999, "9999"}, {12345, "12345"}, {0, "0000"},
      {-5, "000-5"},       {2147483647, "2147483647"}};
  for (const auto& [ordinal, text] : cases) {
    EXPECT_EQ(run.PadIndexEtu(ordinal), text) << ordinal;
  }
}

}  // namespace

}  // namespace eleve
