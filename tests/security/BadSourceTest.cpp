// Pedagogy databases the command cannot use: each start ends in its message
// and exit code 2, the student table keeps every byte, and the password of
// ISC_PASSWORD shows up in no output and on no command line. The store's own
// failure texts name what is wrong.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "CommandChild.h"
#include "common/AsciiCase.h"
#include "common/DataError.h"
#include "RunTestSupport.h"
#include "SourceFixture.h"
#include "SourceTestData.h"
#include "TempDir.h"

namespace eleve {

namespace {

const char* const kSecret = "pw-secret-5521-never-shown";

const std::map<std::string, std::string> kEnvironment = {
    {"LC_ALL", "C.UTF-8"}, {"ISC_USER", "SYSDBA"}, {"ISC_PASSWORD", kSecret}};

// A small school: two classes, three students, closed again so that the
// command can attach to it. `change` runs on it before it is closed.
void WriteSchool(const std::string& path, const std::function<void(SourceFixture&)>& change = {}) {
  SourceFixture source(path);
  source.AddLevel({"رياضيات"});
  source.AddClass(1, 20, "4م1", {"رياضيات"});
  source.AddClass(2, 21, "4م2", {"رياضيات"});
  for (int id = 1; id <= 3; ++id) source.AddStudent(PlainStudent(id, id, id <= 2 ? 20 : 21));
  source.AddTrimester(1, 1, 11, 12, 13);
  if (change) change(source);
}

// A start message as the command writes it: caption, main text, hint line.
std::string MessageLines(const std::string& recorded) {
  std::string lines = recorded.substr(std::string("message:").size());
  for (char& c : lines) {
    if (c == '|') c = '\n';
  }
  return lines + "\n";
}

void ExpectNoSecret(const CommandOutcome& run) {
  EXPECT_EQ(run.out.find(kSecret), std::string::npos) << run.out;
  EXPECT_EQ(run.err.find(kSecret), std::string::npos) << run.err;
  EXPECT_FALSE(run.commandLines.empty()) << "the command's line was never seen";
  for (const std::string& line : run.commandLines) EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
}

// A port on 127.0.0.1 where nobody listens (the test's own server is elsewhere).
std::string NoServerAddress(const std::string& path) { return "127.0.0.1/1:" + path; }

// Patches the on-disk structure version in the header page of a database
// file (a 16-bit word at byte 18: the major version with bit 15 set for
// Firebird's own structures) to one that Firebird 3 does not read.
void MakeFutureStructure(const std::string& path) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  unsigned char version[2] = {0, 0};
  file.seekg(18);
  file.read(reinterpret_cast<char*>(version), 2);
  ASSERT_EQ(version[0], 12) << "not a Firebird 3 database";
  ASSERT_EQ(version[1], 0x80);
  version[0] = 13;  // the structure of Firebird 4
  file.seekp(18);
  file.write(reinterpret_cast<const char*>(version), 2);
}

void WriteRandomBytes(const std::string& path, uint32_t seed, size_t size) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xff);
  std::ofstream(path, std::ios::binary) << bytes;
}

// How a source is spoiled: the path the command is given, made in `dir`
// next to a good school at `school`.
struct BadSource {
  std::string what;
  std::function<std::string(const TempDir& dir, const std::string& school)> make;
  std::string message;  // the recorded form of the start message expected
  // The start of the line the command adds after the message, if any.
  std::string noteStart = {};
};

std::vector<BadSource> BadSources() {
  std::vector<BadSource> cases = {
      {"a folder",
       [](const TempDir& dir, const std::string&) {
         std::filesystem::create_directory(dir.File("data-folder.ib"));
         return dir.File("data-folder.ib");
       },
       kMessageB},
      {"a text file",
       [](const TempDir& dir, const std::string&) {
         std::ofstream(dir.File("notes.ib")) << "TOTB TOTC TOTE\nthis is not a database\n";
         return dir.File("notes.ib");
       },
       kMessageD},
      {"an empty file",
       [](const TempDir& dir, const std::string&) {
         std::ofstream(dir.File("empty.ib")).flush();
         return dir.File("empty.ib");
       },
       kMessageD},
      {"a structure version Firebird 3 cannot open",
       [](const TempDir&, const std::string& school) {
         MakeFutureStructure(school);
         return school;
       },
       kMessageD, "بنية الملف على القرص 13.0 (عهد Firebird 4 or later)"},
      // A server's connect string names no file here: the connect tells.
      {"a server path with no server listening",
       [](const TempDir&, const std::string& school) { return NoServerAddress(school); }, kMessageD},
      {"a path on the default server, where none listens",
       [](const TempDir&, const std::string& school) { return "localhost:" + school; }, kMessageD},
  };
  for (uint32_t seed : {1u, 2u, 3u}) {
    cases.push_back({"random bytes, seed " + std::to_string(seed),
                     [seed](const TempDir& dir, const std::string&) {
                       WriteRandomBytes(dir.File("random.ib"), seed, 64 * 1024);
                       return dir.File("random.ib");
                     },
                     kMessageD});
  }
  return cases;
}

TEST(BadSource, EachStartEndsInItsMessageAndLeavesTheTableAsItWas) {
  for (const BadSource& c : BadSources()) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string school = dir.File("data.ib");
    const std::string target = dir.File("ELEVE.DB");
    WriteSchool(school);
    WriteStudentTable(target);
    const std::string source = c.make(dir, school);
    const std::string before = FileBytes(target);
    const CommandOutcome run = RunCommandChild(
        ELEVE_CLI_PATH, {"--source", source, "--target", target, "--school-code", "12345"}, kEnvironment);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    if (c.noteStart.empty()) {
      EXPECT_EQ(run.err, MessageLines(c.message));
    } else {
      const std::string message = MessageLines(c.message);
      EXPECT_EQ(run.err.substr(0, message.size()), message);
      EXPECT_EQ(run.err.substr(message.size(), c.noteStart.size()), c.noteStart) << run.err;
    }
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(FileBytes(target) == before) << "the student table was changed";
    ExpectNoSecret(run);
  }
}

// Schools that lack one of the five tables, or one column the statements select.
struct MissingPart {
  std::string statement;  // what is taken away
  std::string named;      // what the store's failure text names
};

const MissingPart kMissingParts[] = {
    {"DROP TABLE TOTB", "TOTB"},
    {"DROP TABLE TOTC", "TOTC"},
    {"DROP TABLE TOTE", "TOTE"},
    {"DROP TABLE ORIENT", "ORIENT"},
    {"DROP TABLE TMPNPR", "TMPNPR"},
    {"ALTER TABLE TOTB DROP BACBEFM7", "BACBEFM7"},
    {"ALTER TABLE TOTC DROP CAPC", "CAPC"},
    {"ALTER TABLE TOTE DROP MAGIC", "MAGIC"},
    {"ALTER TABLE ORIENT DROP M14", "M14"},
    {"ALTER TABLE TMPNPR DROP MOY3", "MOY3"},
};

TEST(BadSource, AMissingTableOrColumnGivesMessageDAndTouchesNothing) {
  for (const MissingPart& c : kMissingParts) {
    SCOPED_TRACE(c.statement);
    TempDir dir;
    const std::string school = dir.File("data.ib");
    const std::string target = dir.File("ELEVE.DB");
    WriteSchool(school, [&](SourceFixture& f) { f.Exec(c.statement); });
    WriteStudentTable(target);
    const std::string before = FileBytes(target);
    const CommandOutcome run =
        RunCommandChild(ELEVE_CLI_PATH, {"--source", school, "--target", target}, kEnvironment);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_EQ(run.err, MessageLines(kMessageD));
    EXPECT_TRUE(FileBytes(target) == before) << "the student table was changed";
    ExpectNoSecret(run);
  }
}

// A database another program holds open: the engine keeps a database file to
// the one process that opened it, so the command cannot attach either, and
// says after message D that another program holds it.
TEST(BadSource, ADatabaseHeldByAnotherProgramGivesMessageD) {
  TempDir dir;
  const std::string target = dir.File("ELEVE.DB");
  WriteStudentTable(target);
  const std::string before = FileBytes(target);
  SourceFixture holder(dir.File("held.ib"));  // a fixture attaches and stays attached
  const CommandOutcome run =
      RunCommandChild(ELEVE_CLI_PATH, {"--source", holder.Path(), "--target", target}, kEnvironment);
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_EQ(run.err, MessageLines(kMessageD) +
                         "برنامج آخر يفتح قاعدة البيانات هذه الآن (نقل آخر أو خادم قاعدة البيانات)، فلم يكتب شيء: "
                         "أعد النقل بعد أن ينتهي\n");
  EXPECT_TRUE(FileBytes(target) == before) << "the student table was changed";
  ExpectNoSecret(run);
}

// What opening the source the way the start request does raises, or empty text.
std::string OpeningFailure(const std::string& connectString) {
  PedagogySource source(connectString);
  try {
    source.OpenLikeTheStartRequest();
  } catch (const DataError& e) {
    return e.what();
  }
  return {};
}

class StoreFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ISC_USER", "SYSDBA", 1);
    setenv("ISC_PASSWORD", kSecret, 1);
  }
  void TearDown() override {
    unsetenv("ISC_USER");
    unsetenv("ISC_PASSWORD");
  }
  TempDir dir;
};

TEST_F(StoreFailure, AMissingTableOrColumnIsNamedInTheFailure) {
  for (const MissingPart& c : kMissingParts) {
    SCOPED_TRACE(c.statement);
    const std::string school = dir.File(c.named + std::to_string(c.statement.size()) + ".ib");
    WriteSchool(school, [&](SourceFixture& f) { f.Exec(c.statement); });
    const std::string failure = OpeningFailure(school);
    EXPECT_NE(AsciiUppered(failure).find(c.named), std::string::npos) << failure;
    EXPECT_EQ(failure.find(kSecret), std::string::npos) << failure;
  }
}

TEST_F(StoreFailure, AStructureVersionTheEngineCannotReadIsSaidSo) {
  const std::string school = dir.File("future.ib");
  WriteSchool(school);
  MakeFutureStructure(school);
  const std::string failure = OpeningFailure(school);
  EXPECT_NE(failure.find("unsupported on-disk structure"), std::string::npos) << failure;
  EXPECT_NE(failure.find(school), std::string::npos) << failure;
}

TEST_F(StoreFailure, AServerThatIsNotThereIsReportedAtOnce) {
  const std::string school = dir.File("data.ib");
  WriteSchool(school);
  const std::string address = NoServerAddress(school);
  const auto start = std::chrono::steady_clock::now();
  const std::string failure = OpeningFailure(address);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_NE(failure.find(address), std::string::npos) << failure;
  EXPECT_NE(failure.find("network request"), std::string::npos) << failure;
  EXPECT_EQ(failure.find(kSecret), std::string::npos) << failure;
  // A refused connection is not waited out: the user is not left hanging.
  EXPECT_LT(took, std::chrono::seconds(10));
}

}  // namespace

}  // namespace eleve
