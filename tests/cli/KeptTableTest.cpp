// The values a school typed into columns the transfer does not write: the
// check and the run's report name them with their counts, a run keeps the
// table it replaces beside it, and --restore-previous puts it back.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "paradox/ParadoxTable.h"
#include "RunTestSupport.h"
#include "SampleTarget.h"
#include "SourceFixture.h"
#include "TempDir.h"

namespace eleve {

namespace {

// Handed to each child started here. The ISC_ variables are the database client's own login
// variables, so the tests pass no login option; the UTF-8 locale matches the Arabic literals that
// the output is compared with.
const std::map<std::string, std::string> kEnvironment = {
    {"LC_ALL", "C.UTF-8"}, {"ISC_USER", "SYSDBA"}, {"ISC_PASSWORD", "masterkey"}};

// Ends before the punctuation because the two reports go on differently: the check adds the number
// of columns, as in " (2):", and the run's report only ":".
const std::string kGroupTitle = "أعمدة في الجدول فيها قيم لا يكتبها النقل";

// A clean school of two students, written and closed for the child to attach.
void WriteCleanSchool(const std::string& path) {
  SourceFixture source(path);
  source.AddLevel({"رياضيات"});
  source.AddClass(1, 20, "4م1", {"رياضيات"});
  // Both students get a trimester row for the class's only subject, so the check finds nothing to
  // correct and exits with 0. A school with something to correct would exit with 3 and hide
  // whether the listed columns affect the code.
  for (int id = 1; id <= 2; ++id) {
    source.AddStudent(PlainStudent(id, id, 20));
    source.AddTrimester(id, 1, 12, 13, 14);
  }
}

// The empty last argument is the callback for error lines: no test here has to act while its child
// is running.
ChildResult RunCommand(const std::vector<std::string>& arguments) {
  return RunChild(ELEVE_CLI_PATH, arguments, kEnvironment, {});
}

// Every file in the folder whose name starts with prefix, by name, with its bytes.
std::map<std::string, std::string> FilesStartingWith(const std::string& folder, const std::string& prefix) {
  // Keyed by name, so comparing two of these maps checks the set of files and their contents at
  // once; a missing, extra or altered file makes them differ.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // Searching backwards from position 0 can match only at the start of the name. An empty prefix
    // matches every file.
    if (name.rfind(prefix, 0) != 0) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    // An empty file inserts nothing and sets the stream's fail bit, but str() still gives an empty
    // string, so the file keeps its entry.
    bytes << in.rdbuf();
    files[name] = bytes.str();
  }
  return files;
}

// The table's own family (ELEVE.*, none of ours) under the previous
// generation's names, or the previous generation under the table's.
std::map<std::string, std::string> Renamed(const std::map<std::string, std::string>& files, const std::string& from,
                                           const std::string& to) {
  std::map<std::string, std::string> renamed;
  // Every name must start with from, since its length is cut off unchecked. With from "ELEVE." and
  // to "ELEVE.eleve-transfer-previous.", "ELEVE.DB" leaves "DB" and becomes
  // "ELEVE.eleve-transfer-previous.DB".
  for (const auto& [name, bytes] : files) renamed[to + name.substr(from.size())] = bytes;
  return renamed;
}

// The prefix "ELEVE." also matches the kept generation, as in "ELEVE.eleve-transfer-previous.DB",
// so names holding "eleve-transfer" are dropped to leave the table's current files.
std::map<std::string, std::string> TableFamilyOf(const std::string& folder) {
  std::map<std::string, std::string> family;
  for (const auto& [name, bytes] : FilesStartingWith(folder, "ELEVE."))
    if (name.find("eleve-transfer") == std::string::npos) family[name] = bytes;
  return family;
}

// dir has to stay the first member: members are initialised in the order of declaration, and both
// paths are built by calling it.
struct Files {
  TempDir dir;
  std::string source = dir.File("data.ib");
  std::string target = dir.File("ELEVE.DB");
};

TEST(KeptTable, TheCheckListsTheColumnsHoldingValuesTheRunDoesNotWriteWithoutChangingItsExitCode) {
  Files files;
  WriteCleanSchool(files.source);
  SampleTargetOptions options;
  options.staleRows = 7;  // MOYENNE and DECISION in each, OBSERVATION in none
  WriteSampleTarget(files.target, options);
  const ChildResult check = RunCommand({"--source", files.source, "--target", files.target, "--check"});
  EXPECT_EQ(check.exitCode, 0) << check.err;
  // The leading line break ties the title to the start of a line. The 2 counts the columns, each 7
  // the records holding a value in that column.
  const std::string group = "\n" + kGroupTitle + " (2):\n  MOYENNE: 7 تلميذا\n  DECISION: 7 تلميذا\n";
  EXPECT_NE(check.out.find(group), std::string::npos) << check.out;
  EXPECT_EQ(check.out.find("OBSERVATION"), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("ELEVE.eleve-transfer-previous.DB"), std::string::npos) << check.out;

  const ChildResult json = RunCommand({"--source", files.source, "--target", files.target, "--check", "--json"});
  EXPECT_EQ(json.exitCode, 0) << json.err;
  const nlohmann::json report = nlohmann::json::parse(json.out);
  // The listed columns are information, not something to correct: the report stays clean although
  // the array below has two entries.
  EXPECT_EQ(report.at("clean"), true);
  EXPECT_EQ(report.at("columns_not_written"),
            nlohmann::json::parse(R"([{"column":"MOYENNE","records":7},{"column":"DECISION","records":7}])"));
}

// Covers the two ways to have nothing to list: a table without other columns, and one that has
// them with no value in any record.
TEST(KeptTable, ATableWhoseOtherColumnsAreEmptyGivesNoGroup) {
  Files files;
  WriteCleanSchool(files.source);
  WriteStudentTable(files.target);  // every column is one the run writes
  SampleTargetOptions none;
  none.staleRows = 0;
  // Both tables are named ELEVE.DB, so the second one needs a folder of its own.
  TempDir other;
  const std::string empty = other.File("ELEVE.DB");
  WriteSampleTarget(empty, none);  // the other columns, in no record
  for (const std::string& target : {files.target, empty}) {
    SCOPED_TRACE(target);
    const ChildResult check = RunCommand({"--source", files.source, "--target", target, "--check"});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_EQ(check.out.find(kGroupTitle), std::string::npos) << check.out;
    const ChildResult json = RunCommand({"--source", files.source, "--target", target, "--check", "--json"});
    EXPECT_TRUE(nlohmann::json::parse(json.out).at("columns_not_written").empty());
    // The run comes after both checks because it replaces the table they read.
    const ChildResult run = RunCommand({"--source", files.source, "--target", target});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find(kGroupTitle), std::string::npos) << run.err;
    // With no typed values at stake the report leaves out the restore command as well.
    EXPECT_EQ(run.err.find("--restore-previous"), std::string::npos) << run.err;
  }
}

TEST(KeptTable, TheRunsReportNamesTheColumnsTheKeptCopyAndTheCommandThatPutsItBack) {
  Files files;
  WriteCleanSchool(files.source);
  SampleTargetOptions options;
  options.staleRows = 3;
  WriteSampleTarget(files.target, options);
  const ChildResult run = RunCommand({"--source", files.source, "--target", files.target});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The run's report is read from standard error, whereas the check's came on standard output.
  EXPECT_NE(run.err.find(kGroupTitle + ":\n  MOYENNE: 3 تلميذا\n  DECISION: 3 تلميذا\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(files.dir.File("ELEVE.eleve-transfer-previous.DB")), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("eleve-transfer-cli --restore-previous --target \"" + files.target + "\""), std::string::npos)
      << run.err;
}

TEST(KeptTable, ARunKeepsTheOldFamilyAndTheRestoreExchangesItWithTheNewOneByteForByte) {
  Files files;
  WriteCleanSchool(files.source);
  SampleTargetOptions options;
  options.keyed = true;  // a primary index beside the table: a family of two
  options.staleRows = 6;
  WriteSampleTarget(files.target, options);
  // Must be taken before the run, which puts new files under these same names.
  const std::map<std::string, std::string> oldFamily = TableFamilyOf(files.dir.Path());
  ASSERT_EQ(oldFamily.size(), 2u);

  const ChildResult run = RunCommand({"--source", files.source, "--target", files.target});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::map<std::string, std::string> newFamily = TableFamilyOf(files.dir.Path());
  // Were the two generations equal, the comparisons after each restore would pass even if nothing
  // had been exchanged.
  EXPECT_NE(newFamily, oldFamily);
  const std::string kept = "ELEVE.eleve-transfer-previous.";
  EXPECT_EQ(FilesStartingWith(files.dir.Path(), kept), Renamed(oldFamily, "ELEVE.", kept));

  // The restore needs no source: it only exchanges the names of the two generations, so the run's
  // table becomes the kept one and is not lost.
  const ChildResult restore = RunCommand({"--restore-previous", "--target", files.target});
  EXPECT_EQ(restore.exitCode, 0) << restore.err;
  EXPECT_NE(restore.out.find("أُرجع الجدول السابق"), std::string::npos) << restore.out;
  EXPECT_EQ(TableFamilyOf(files.dir.Path()), oldFamily);
  EXPECT_EQ(FilesStartingWith(files.dir.Path(), kept), Renamed(newFamily, "ELEVE.", kept));

  // A second restore exchanges them again and so undoes the first: the new family is back under
  // the table's names and the old one is kept. That makes two files under each set of names, the
  // four counted at the end.
  const ChildResult again = RunCommand({"--restore-previous", "--target", files.target});
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(TableFamilyOf(files.dir.Path()), newFamily);
  EXPECT_EQ(FilesStartingWith(files.dir.Path(), kept), Renamed(oldFamily, "ELEVE.", kept));
  // Nothing else of ours is left beside the table.
  EXPECT_EQ(FilesStartingWith(files.dir.Path(), "ELEVE.").size(), 4u);
}

TEST(KeptTable, ARestoreWithNoPreviousGenerationSaysSoAndChangesNothing) {
  Files files;
  WriteStudentTable(files.target);
  // The empty prefix takes in the whole folder, so a stray file under any name would show up in
  // the comparison at the end.
  const std::map<std::string, std::string> before = FilesStartingWith(files.dir.Path(), "");
  const ChildResult restore = RunCommand({"--restore-previous", "--target", files.target});
  EXPECT_EQ(restore.exitCode, 2);
  // Compared whole, so nothing else may reach standard error. The text names both the table and
  // the path where a previous generation would have been.
  EXPECT_EQ(restore.err, "لا يوجد جدول سابق لإرجاعه: لم يحفظ أي نقل نسخة من " + files.target + " في " +
                             files.dir.File("ELEVE.eleve-transfer-previous.DB") + "\nلم يتغير شيء\n");
  EXPECT_EQ(FilesStartingWith(files.dir.Path(), ""), before);
}

TEST(KeptTable, ARestoreWhileAnotherProgramHoldsTheTableGivesMessageCAndChangesNothing) {
  Files files;
  WriteCleanSchool(files.source);
  WriteSampleTarget(files.target, SampleTargetOptions{});
  // Without this run there would be no previous generation, and the restore would be refused for
  // that reason instead of for the held table.
  ASSERT_EQ(RunCommand({"--source", files.source, "--target", files.target}).exitCode, 0);
  const std::map<std::string, std::string> before = FilesStartingWith(files.dir.Path(), "ELEVE.");
  // This object lives in the test's process and the restore runs in a child, so the hold has to be
  // noticed across processes.
  ParadoxTable other("Other");
  other.SetTableName(files.target);
  other.Hold();
  const ChildResult restore = RunCommand({"--restore-previous", "--target", files.target});
  other.Close();
  EXPECT_EQ(restore.exitCode, 2);
  EXPECT_NE(restore.err.find("لم يُرجع الجدول السابق: الجدول " + files.target), std::string::npos) << restore.err;
  // Both listings are read while the table is not held, the first before Hold and this one after
  // Close, so anything that holding adds for its duration cannot make them differ.
  EXPECT_EQ(FilesStartingWith(files.dir.Path(), "ELEVE."), before);
  // The message C a start shows for the same table, word for word.
  other.Hold();
  // The table is held again so that an ordinary start meets the same obstacle; all it prints must
  // then occur within what the restore printed.
  const ChildResult start = RunCommand({"--source", files.source, "--target", files.target});
  other.Close();
  EXPECT_EQ(start.exitCode, 2);
  EXPECT_NE(restore.err.find(start.err), std::string::npos) << restore.err << "\n---\n" << start.err;
}

}  // namespace

}  // namespace eleve
