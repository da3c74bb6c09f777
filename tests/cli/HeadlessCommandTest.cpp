// The built headless command, run as a child process on real files: its
// exit codes, what it prints where, and a stop by signal between records.

#include <gtest/gtest.h>

#include <csignal>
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
  EXPECT_EQ(result.err, kClassStatus + "4م1\n" + kClassStatus + "4م2\n" + kClassStatus + "4م3\n" +
                            kFinished + "\n");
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Files files;
    WriteSchool(files.source);
    WriteStudentTable(files.target);
    const std::vector<std::string> arguments = c.arguments(files);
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
  EXPECT_EQ(result.err, kClassStatus + "4م1\nTable1: Field 'N44' not found.\n");
  EXPECT_EQ(Column(files.target, "CODE_E"), (std::vector<std::string>{"000000001", "000000002"}));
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

TEST(HeadlessCommand, ASignalStopsTheRunBetweenRecords) {
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    Files files;
    SampleSourceOptions options;
    options.students = 4000;
    options.classes = 8;
    WriteSampleSource(files.source, options);
    WriteStudentTable(files.target);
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
    const auto at = result.err.find("written=");
    ASSERT_NE(at, std::string::npos) << result.err;
    const int written = std::stoi(result.err.substr(at + 8));
    EXPECT_LT(written, options.students);
    // Every record the command reports is in the table, complete.
    const std::vector<ParadoxRow> rows = ParadoxReader(files.target).ReadRows();
    ASSERT_EQ(static_cast<int>(rows.size()), written);
    if (!rows.empty()) {
      EXPECT_TRUE(rows.back().Text("CODE_E").has_value());
      EXPECT_TRUE(rows.back().Text("NA7").has_value());
    }
  }
}

}  // namespace

}  // namespace eleve
