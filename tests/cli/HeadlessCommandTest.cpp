// The built headless command, run as a child process on real files: its
// exit codes, what it prints where, and a stop by signal between records.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <utility>
#include <cstdio>
#include <algorithm>
#include <functional>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "paradox/ParadoxReader.h"
#include "RunTestSupport.h"
#include "SampleSource.h"
#include "SourceFixture.h"
#include "TempDir.h"

namespace eleve {

namespace {

const char* const kSecret = "pw-never-shown-7731";
// The option between the isolates LRI and PDI, as every Latin run of the report.
const std::string kShortReportTitle = "ما يحتاج إلى تصحيح في هذا النقل (التفاصيل: \u2066--check\u2069):\n";

const std::map<std::string, std::string> kEnvironment = {
    {"LC_ALL", "C.UTF-8"}, {"ISC_USER", "SYSDBA"}, {"ISC_PASSWORD", kSecret}};

// A school of three classes (the second empty) and five students, written
// and closed again so that the child can attach to it.
void WriteSchool(const std::string& path, bool musicForThird = false) {
  SourceFixture source(path);
  source.AddLevel({"رياضيات"});
  std::vector<std::string> subjects(13, "فلسفة");
  subjects[12] = "موسيقى";  // MA13
  source.AddClass(1, 20, "4م1", subjects);
  source.AddClass(2, 21, "4م2", subjects);
  source.AddClass(3, 22, "4م3", subjects);
  for (int id = 1; id <= 5; ++id) source.AddStudent(PlainStudent(id, id, id <= 3 ? 20 : 22));
  if (musicForThird) source.AddTrimester(3, 13, 12, 13, 14);
}

struct Files {
  TempDir dir;
  std::string source = dir.File("data.ib");
  std::string target = dir.File("ELEVE.DB");
};

ChildResult RunCommand(const std::vector<std::string>& arguments,
                const std::function<void(const std::string&, pid_t)>& onErrorLine = {}) {
  ChildResult result = RunChild(ELEVE_CLI_PATH, arguments, kEnvironment, onErrorLine);
  EXPECT_EQ(result.out.find(kSecret), std::string::npos);
  EXPECT_EQ(result.err.find(kSecret), std::string::npos);
  return result;
}

std::vector<std::string> Column(const std::string& table, const char* column) {
  std::vector<std::string> values;
  for (const ParadoxRow& row : ParadoxReader(table).ReadRows()) values.push_back(row.Text(column).value_or(""));
  return values;
}

TEST(HeadlessCommand, AFinishedRunPrintsItsSummaryAndEachStatusLine) {
  Files files;
  WriteSchool(files.source);
  WriteStudentTable(files.target);
  const ChildResult result =
      RunCommand({"--source", files.source, "--target", files.target, "--school-code", "12345"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "written=5 classes=3\n");
  // Each status line, then the short report of what was written: the second
  // class has no students.
  EXPECT_EQ(result.err, kClassStatus + "4م1\n" + kClassStatus + "4م2\n" + kClassStatus + "4م3\n" +
                            kFinished + "\n" + kShortReportTitle + "- أفواج بلا تلاميذ: 1\n");
  EXPECT_EQ(Column(files.target, "CODE_E"),
            (std::vector<std::string>{"123450001", "123450002", "123450003", "123450004", "123450005"}));
}

TEST(HeadlessCommand, CutsTheSchoolCodeToFifteenCharacters) {
  Files files;
  WriteSchool(files.source);
  WriteStudentTable(files.target);
  const ChildResult result = RunCommand({"--source=" + files.source, "--target=" + files.target,
                                  "--school-code=مدرسة12345678901234"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(Column(files.target, "CODE_E").front(), "مدرسة12345678900001");
}

// A start message: caption, main text and hint line on standard error, code 2.
std::string MessageLines(const std::string& recorded) {
  // recorded is "message:<caption>|<main>|<hint>" as the recording view keeps it.
  std::string lines = recorded.substr(std::string("message:").size());
  for (char& c : lines) {
    if (c == '|') c = '\n';
  }
  return lines + "\n";
}

TEST(HeadlessCommand, AnswersEachStartFailureWithItsMessageAndCodeTwo) {
  struct Case {
    const char* what;
    std::function<std::vector<std::string>(Files&)> arguments;
    std::string message;
  };
  const Case cases[] = {
      {"defaults name files that do not exist here", [](Files&) { return std::vector<std::string>{}; },
       kMessageA},
      {"no target",
       [](Files& f) {
         return std::vector<std::string>{"--source", f.source, "--target", f.dir.File("NONE.DB")};
       },
       kMessageA},
      {"no source",
       [](Files& f) {
         return std::vector<std::string>{"--source", f.dir.File("none.ib"), "--target", f.target};
       },
       kMessageB},
      {"target no table",
       [](Files& f) {
         std::ofstream(f.dir.File("X.DB")) << "plain text";
         return std::vector<std::string>{"--source", f.source, "--target", f.dir.File("X.DB")};
       },
       kMessageC},
      {"source no database",
       [](Files& f) {
         std::ofstream(f.dir.File("x.ib")) << std::string(4096, 'x');
         return std::vector<std::string>{"--source", f.dir.File("x.ib"), "--target", f.target};
       },
       kMessageD},
  };
  // A check opens both files as the run does: the same messages and code.
  for (const Case& c : cases) for (const bool check : {false, true}) {
    SCOPED_TRACE(std::string(c.what) + (check ? " (--check)" : ""));
    Files files;
    WriteSchool(files.source);
    WriteStudentTable(files.target);
    std::vector<std::string> arguments = c.arguments(files);
    if (check) arguments.push_back("--check");
    const std::string before = FileBytes(files.target);
    const ChildResult result = RunCommand(arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, MessageLines(c.message));
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(FileBytes(files.target) == before) << "the student table was changed";
  }
}

TEST(HeadlessCommand, AFailureDuringTheRunKeepsThePostedRecordsAndExitsWithOne) {
  Files files;
  WriteSchool(files.source, /*musicForThird=*/true);
  WriteStudentTable(files.target, {"N44"});
  const ChildResult result = RunCommand({"--source", files.source, "--target", files.target});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "");
  // The general error box's wording: the failure's text and a full stop.
  // Then the short report of what was written up to the failure (the
  // class without students comes after it).
  EXPECT_EQ(result.err, kClassStatus + "4م1\nTable1: Field 'N44' not found.\n" + kShortReportTitle +
                            "- أعمدة ناقصة أو لا تقبل قيمتها: 1\n");
  EXPECT_EQ(Column(files.target, "CODE_E"), (std::vector<std::string>{"000000001", "000000002"}));
}

TEST(HeadlessCommand, ACheckWritesNothingAndPrintsTheReportGrouped) {
  Files files;
  WriteSchool(files.source);
  WriteStudentTable(files.target);
  const auto target = FileStateOf(files.target);
  const auto source = FileStateOf(files.source);
  const ChildResult result = RunCommand({"--source", files.source, "--target", files.target, "--check"});
  EXPECT_EQ(result.exitCode, 3) << result.err;
  EXPECT_TRUE(FileStateOf(files.target) == target) << "the check touched the student table";
  EXPECT_TRUE(FileStateOf(files.source) == source) << "the check touched the pedagogy database";
  // The run's status lines as usual; the report on standard output, counts
  // before details.
  EXPECT_EQ(result.err, kClassStatus + "4م1\n" + kClassStatus + "4م2\n" + kClassStatus + "4م3\n" + kFinished + "\n");
  EXPECT_EQ(result.out.rfind("تقرير الفحص: لم يُكتب شيء\nالتلاميذ: 5 محسوبون، 5 مدرجون في 3 فوجا\n- أفواج بلا تلاميذ: 1\n", 0), 0u)
      << result.out;
  const auto counts = result.out.find("أعمدة تبقى فارغة لبعض التلاميذ");
  const auto details = result.out.find("\nأفواج بلا تلاميذ (1):\n  4م2\n");
  ASSERT_NE(counts, std::string::npos) << result.out;
  ASSERT_NE(details, std::string::npos) << result.out;
  EXPECT_LT(counts, details);
}

TEST(HeadlessCommand, TheJsonReportParsesAndHoldsItsDocumentedKeys) {
  Files files;
  WriteSchool(files.source);
  WriteStudentTable(files.target);
  for (const bool check : {true, false}) {
    SCOPED_TRACE(check ? "--check" : "run");
    std::vector<std::string> arguments = {"--source", files.source, "--target", files.target, "--json"};
    if (check) arguments.push_back("--check");
    const ChildResult result = RunCommand(arguments);
    EXPECT_EQ(result.exitCode, check ? 3 : 0) << result.err;
    const nlohmann::json report = nlohmann::json::parse(result.out);
    EXPECT_EQ(report.at("mode"), check ? "check" : "run");
    EXPECT_EQ(report.at("clean"), false);
    const nlohmann::json& students = report.at("students");
    EXPECT_EQ(students.at("counted"), 5);
    EXPECT_EQ(students.at("listed"), 5);
    EXPECT_EQ(students.at("not_listed"), 0);
    EXPECT_EQ(students.at("classes"), 3);
    EXPECT_TRUE(students.at("counted_twice").empty());
    EXPECT_EQ(students.at("classes_without_students"), nlohmann::json::array({"4م2"}));
    // "فلسفة" is subject 11, which has no columns; "موسيقى" fills music's.
    bool philosophy = false;
    for (const auto& name : report.at("subject_names")) {
      for (const char* key : {"name", "places", "subjects", "used_as", "recognised", "hints"})
        EXPECT_TRUE(name.contains(key)) << key;
      if (name.at("name") == "فلسفة") {
        philosophy = true;
        EXPECT_EQ(name.at("subjects"), nlohmann::json::array({11}));
        EXPECT_TRUE(name.at("used_as").is_null());
      }
    }
    EXPECT_TRUE(philosophy);
    ASSERT_EQ(report.at("exam_slots").size(), 1u);
    EXPECT_EQ(report.at("exam_slots")[0].at("column"), "EX1");
    for (const auto& column : report.at("empty_columns")) {
      for (const char* key : {"column", "students", "reasons"}) EXPECT_TRUE(column.contains(key)) << key;
      if (column.at("column") == "EX2") {
        EXPECT_EQ(column.at("reasons").at("no_exam_slot"), 5);
      }
    }
    EXPECT_TRUE(report.at("texts_cut").is_array());
    EXPECT_TRUE(report.at("refused_columns").is_array());
    EXPECT_EQ(report.at("trimester_rows_skipped").at("rows"), 0);
  }
}

TEST(HeadlessCommand, ACleanSchoolHasNothingToFix) {
  Files files;
  {
    SourceFixture source(files.source);
    source.AddLevel({"رياضيات"});
    source.AddClass(1, 20, "4م1", {"رياضيات"});
    for (int id = 1; id <= 2; ++id) {
      source.AddStudent(PlainStudent(id, id, 20));
      source.AddTrimester(id, 1, 12, 13, 14);
    }
  }
  WriteStudentTable(files.target);
  const ChildResult check = RunCommand({"--source", files.source, "--target", files.target, "--check"});
  EXPECT_EQ(check.exitCode, 0) << check.err;
  EXPECT_NE(check.out.find("لا شيء يحتاج إلى تصحيح"), std::string::npos) << check.out;
  const ChildResult run = RunCommand({"--source", files.source, "--target", files.target});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, kClassStatus + "4م1\n" + kFinished + "\n");  // no short report
}

TEST(HeadlessCommand, HelpVersionAndWrongArguments) {
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string outContains;
    std::string errContains;
  };
  const Case cases[] = {
      {{"--help"}, 0, "--school-code", ""},
      {{"--version"}, 0, "eleve-transfer-cli " ELEVE_VERSION, ""},
      {{"--bogus"}, 64, "", "--bogus"},
      {{"--source"}, 64, "", "--source"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const ChildResult result = RunCommand(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_NE(result.out.find(c.outContains), std::string::npos) << result.out;
    EXPECT_NE(result.err.find(c.errContains), std::string::npos) << result.err;
  }
}

// A run writes its new table beside the old one: where no file can be made
// in the table's folder, message C and a line naming the folder, the table
// as it was. A check writes nothing there and goes on. The folder is made so
// by taking its write permission away (not for a user the system lets past
// it) or by a folder bearing the name of the run's new table.
TEST(HeadlessCommand, AFolderThatTakesNoNewFileGivesMessageCAndNamesIt) {
  const std::vector<std::pair<const char*, std::function<bool(const std::string&)>>> blocks = {
      {"no write permission",
       [](const std::string& folder) {
         std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
         const bool refused = !std::ofstream(folder + "/probe").is_open();
         if (!refused) {
           std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
           std::filesystem::remove(folder + "/probe");
         }
         return refused;
       }},
      {"the new table's name taken by a folder",
       [](const std::string& folder) { return std::filesystem::create_directory(folder + "/ELEVE.eleve-transfer-new.DB"); }},
  };
  for (const auto& [what, block] : blocks) {
    SCOPED_TRACE(what);
    Files files;
    const std::string folder = files.dir.File("school");
    std::filesystem::create_directory(folder);
    const std::string target = folder + "/ELEVE.DB";
    WriteSchool(files.source);
    WriteStudentTable(target);
    const std::string before = FileBytes(target);
    if (!block(folder)) {
      std::printf("[ skipped ] %s: this user makes files there all the same\n", what);
      continue;
    }
    const ChildResult result = RunCommand({"--source", files.source, "--target", target, "--school-code", "12345"});
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    EXPECT_EQ(result.exitCode, 2);
    ASSERT_EQ(result.err.rfind(MessageLines(kMessageC), 0), 0u) << result.err;
    const std::string line = result.err.substr(MessageLines(kMessageC).size());
    EXPECT_NE(line.find(folder), std::string::npos) << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    EXPECT_TRUE(FileBytes(target) == before) << "the student table was changed";
  }
}

// A stop commits nothing: the table stays as it was before the run.
TEST(HeadlessCommand, ASignalStopsTheRunAndLeavesTheTableAsItWas) {
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    Files files;
    SampleSourceOptions options;
    options.students = 4000;
    options.classes = 8;
    WriteSampleSource(files.source, options);
    WriteStudentTable(files.target);
    const std::string before = FileBytes(files.target);
    bool sent = false;
    const ChildResult result =
        RunCommand({"--source", files.source, "--target", files.target},
            [&](const std::string& line, pid_t child) {
              // The first class has begun: stop the run somewhere in it.
              if (!sent && line.rfind(kClassStatus, 0) == 0) {
                kill(child, signal);
                sent = true;
              }
            });
    ASSERT_TRUE(sent);
    EXPECT_EQ(result.exitCode, 130) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("written=0 "), std::string::npos) << result.err;
    EXPECT_TRUE(FileBytes(files.target) == before) << "the student table was changed";
    // Nothing of the run is left beside the table.
    for (const auto& entry : std::filesystem::directory_iterator(files.dir.Path()))
      EXPECT_EQ(entry.path().filename().string().find("eleve-transfer"), std::string::npos) << entry.path();
  }
}

}  // namespace

}  // namespace eleve
