// The run finds the subject of a class's subject number and the exam slot of
// a subject once and reuses what it found: these runs change those names
// from class to class and from one start request to the next, and check that
// every record still takes its marks from the right columns.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunTestSupport.h"

namespace eleve {

namespace {

std::string Text(const ParadoxRow& row, const std::string& column) { return row.Text(column).value_or(""); }

// A student of class indc with one trimester row of subject number idmat and
// exam marks 1..12 equal to 10 + the slot.
SourceFixture::Student StudentOf(int id, int indc) {
  SourceFixture::Student s = PlainStudent(id, id, indc);
  for (int slot = 0; slot < 12; ++slot) s.bacbef[static_cast<size_t>(slot)] = 10 + slot + 1;
  return s;
}

struct ClassCase {
  std::string firstSubject;  // the class's name of its subject number 1
  std::vector<std::string> filled;  // trimester columns the student's row fills
  std::vector<std::string> blank;   // and those it must leave blank
};

TEST(RepeatedReads, EachClassNamesItsOwnSubjects) {
  // The same subject number 1 is mathematics, then physics, then mathematics
  // again, and in the last class a name no subject has.
  const std::vector<ClassCase> classes = {
      {"رياضيات", {"N2", "N3", "N4"}, {"N6", "N7", "N8"}},
      {"فيزياء", {"N6", "N7", "N8"}, {"N2", "N3", "N4"}},
      {"الرياضيات", {"N2", "N3", "N4"}, {"N6", "N7", "N8"}},
      {"مادة أخرى", {}, {"N2", "N3", "N4", "N6", "N7", "N8"}},
  };
  RunSetting setting;
  setting.Source().AddLevel({});
  for (size_t c = 0; c < classes.size(); ++c) {
    const int indc = 20 + static_cast<int>(c);
    setting.Source().AddClass(static_cast<int>(c) + 1, indc, "4م" + std::to_string(c + 1), {classes[c].firstSubject});
    for (int k = 0; k < 2; ++k) {  // two students, so the second one reuses what the first found
      const int id = static_cast<int>(c) * 10 + k + 1;
      setting.Source().AddStudent(StudentOf(id, indc));
      setting.Source().AddTrimester(id, 1, 11 + k, 12 + k, 13 + k);
    }
  }
  setting.Start();

  const std::vector<ParadoxRow> rows = TargetRows(setting.targetPath);
  ASSERT_EQ(rows.size(), classes.size() * 2);
  for (size_t r = 0; r < rows.size(); ++r) {
    const ClassCase& expected = classes[r / 2];
    const int k = static_cast<int>(r % 2);
    for (size_t t = 0; t < expected.filled.size(); ++t)
      EXPECT_EQ(Text(rows[r], expected.filled[t]), std::to_string(11 + k + static_cast<int>(t))) << "record " << r;
    for (const std::string& column : expected.blank) EXPECT_EQ(Text(rows[r], column), "") << "record " << r << " " << column;
  }
}

TEST(RepeatedReads, ASecondStartRequestReadsTheNewLevelsExamSubjects) {
  // One run object, two schools: mathematics sits in exam slot 1 in the first
  // and in slot 3 in the second; Arabic only in the first (slot 2).
  RunSetting first;
  first.Source().AddLevel({"رياضيات", "لغة عربية"});
  first.Source().AddClass(1, 20, "4م1", {});
  first.Source().AddStudent(StudentOf(1, 20));
  RunSetting second;
  second.Source().AddLevel({"فيزياء", "علوم طبيعية", "رياضيات"});
  second.Source().AddClass(1, 20, "4م1", {});
  second.Source().AddStudent(StudentOf(1, 20));

  TransferRun run(first.view);
  first.Start(run);
  ASSERT_EQ(run.RecordsPosted(), 1);
  first.view.sourcePath = second.sourcePath;
  first.view.targetPath = second.targetPath;
  second.Start(run);  // ends the second fixture's attachment; the run's view names the second files
  ASSERT_EQ(run.RecordsPosted(), 1);

  const std::vector<ParadoxRow> before = TargetRows(first.targetPath);
  const std::vector<ParadoxRow> after = TargetRows(second.targetPath);
  ASSERT_EQ(before.size(), 1u);
  ASSERT_EQ(after.size(), 1u);
  // EX1 is mathematics' exam mark, EX4 Arabic's, EX2 physics', EX3 the natural sciences'.
  const std::vector<std::pair<std::string, std::string>> firstMarks = {{"EX1", "11"}, {"EX4", "12"}, {"EX2", ""}, {"EX3", ""}};
  const std::vector<std::pair<std::string, std::string>> secondMarks = {{"EX1", "13"}, {"EX4", ""}, {"EX2", "11"}, {"EX3", "12"}};
  for (const auto& [column, value] : firstMarks) EXPECT_EQ(Text(before[0], column), value) << "first school " << column;
  for (const auto& [column, value] : secondMarks) EXPECT_EQ(Text(after[0], column), value) << "second school " << column;
}

}  // namespace

}  // namespace eleve
