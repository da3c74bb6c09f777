// A run only reads the pedagogy database: every row of its five tables, all
// columns, is the same after a complete run, and after a run that fails
// half-way, as before it.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "CommandChild.h"
#include "RunTestSupport.h"
#include "SampleSource.h"
#include "SourceSnapshot.h"
#include "TempDir.h"

namespace eleve {

namespace {

const char* const kSecret = "pw-untouched-3310";

const std::map<std::string, std::string> kEnvironment = {
    {"LC_ALL", "C.UTF-8"}, {"ISC_USER", "SYSDBA"}, {"ISC_PASSWORD", kSecret}};

// The password is in no output of the command: its two streams, its command
// line and the table it wrote.
void ExpectNoSecret(const CommandOutcome& run, const std::string& target) {
  EXPECT_EQ(run.out.find(kSecret), std::string::npos) << run.out;
  EXPECT_EQ(run.err.find(kSecret), std::string::npos) << run.err;
  EXPECT_FALSE(run.commandLines.empty());
  for (const std::string& line : run.commandLines) EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
  EXPECT_EQ(FileBytes(target).find(kSecret), std::string::npos);
}

class SourceUntouched : public ::testing::Test {
 protected:
  void SetUp() override {
    SampleSourceOptions options;
    options.students = 150;
    options.classes = 5;
    options.seed = 7;
    summary = WriteSampleSource(source, options);
    before = ReadSourceTables(source);
  }

  void ExpectSameRows() {
    const auto after = ReadSourceTables(source);
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [table, content] : before) {
      SCOPED_TRACE(table);
      EXPECT_FALSE(content.columns.empty());
      EXPECT_FALSE(content.rows.empty());
      EXPECT_TRUE(after.at(table) == content) << "rows of " << table << " changed";
    }
  }

  TempDir dir;
  std::string source = dir.File("data.ib");
  std::string target = dir.File("ELEVE.DB");
  SampleSourceSummary summary;
  std::map<std::string, SourceTableContent> before;
};

TEST_F(SourceUntouched, AfterACompleteRun) {
  WriteStudentTable(target);
  const CommandOutcome run = RunCommandChild(ELEVE_CLI_PATH, {"--source", source, "--target", target}, kEnvironment);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "written=" + std::to_string(summary.students) + " classes=" + std::to_string(summary.classes) +
                         "\n");
  ASSERT_EQ(before.at("TOTE").rows.size(), static_cast<size_t>(summary.students));
  ASSERT_EQ(before.at("TMPNPR").rows.size(), static_cast<size_t>(summary.trimesterRows));
  ExpectSameRows();
  ExpectNoSecret(run, target);
}

TEST_F(SourceUntouched, AfterARunThatFailsHalfWay) {
  // The student table lacks a column the run fills: the first record fails.
  WriteStudentTable(target, {"lieu_nais"});
  const CommandOutcome run = RunCommandChild(ELEVE_CLI_PATH, {"--source", source, "--target", target}, kEnvironment);
  ASSERT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.err.find("lieu_nais"), std::string::npos) << run.err;
  ExpectSameRows();
  ExpectNoSecret(run, target);
}

// Texts that look like statements are data: they reach the table as they
// stand and change nothing in the source.
TEST(SourceUntouchedByItsTexts, StatementsInNamesAndClassesAreOnlyCopied) {
  TempDir dir;
  const std::string source = dir.File("data.ib");
  const std::string target = dir.File("ELEVE.DB");
  const std::string hostile = "x'); DELETE FROM TOTE; --";
  {
    SourceFixture school(source);
    school.AddLevel({"رياضيات"});
    school.AddClass(1, 20, "4م1' OR '1'='1", {"رياضيات"});
    SourceFixture::Student s = PlainStudent(1, 1, 20);
    s.nom = hostile;
    s.prenom = "\"; DROP TABLE ORIENT";
    school.AddStudent(s);
  }
  const auto before = ReadSourceTables(source);
  WriteStudentTable(target);
  const CommandOutcome run = RunCommandChild(ELEVE_CLI_PATH, {"--source", source, "--target", target}, kEnvironment);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("4م1' OR '1'='1"), std::string::npos) << run.err;
  const std::vector<ParadoxRow> rows = TargetRows(target);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Text("nom").value_or(""), hostile);
  EXPECT_EQ(rows[0].Text("prenom").value_or(""), "\"; DROP TABLE ORIENT");
  EXPECT_TRUE(ReadSourceTables(source) == before);
  ExpectNoSecret(run, target);
}

}  // namespace

}  // namespace eleve
