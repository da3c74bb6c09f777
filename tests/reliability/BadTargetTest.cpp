// The built headless command pointed at student tables it must not or cannot
// use: each gets its start message and exit code 2, and neither the table
// file nor the pedagogy database changes by a single byte.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "LaunchedCommand.h"
#include "RunTestSupport.h"
#include "SampleSource.h"
#include "SampleTables.h"
#include "SampleTarget.h"
#include "TargetCheck.h"
#include "TempDir.h"

namespace eleve {

namespace fs = std::filesystem;

namespace {

const std::map<std::string, std::string> kEnvironment = {
    {"LC_ALL", "C.UTF-8"}, {"ISC_USER", "SYSDBA"}, {"ISC_PASSWORD", "bad-target-secret"}};

// A start message as the command prints it: caption, main text and hint line.
std::string MessageLines(const std::string& recorded) {
  // recorded is "message:<caption>|<main>|<hint>", as RecordingView keeps it.
  std::string lines = recorded.substr(std::string("message:").size());
  for (char& c : lines)
    if (c == '|') c = '\n';
  return lines + "\n";
}

// Who owns a path and how it may be used, without following a link.
struct Status {
  bool exists = false;
  mode_t mode = 0;
  uid_t owner = 0;
  bool operator==(const Status&) const = default;
};

Status StatusOf(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return {};
  return {true, info.st_mode, info.st_uid};
}

// Makes path belong to nobody with the given mode, so that a command run as
// nobody meets exactly these permission bits.
void GiveToNobody(const std::string& path, mode_t mode) {
  if (CanDropToNobody()) {
    ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0) << path;
  }
  ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

// A student table of the sample layout with its stale rows.
std::string SampleTable(const TempDir& dir, const std::string& name) {
  const std::string path = dir.File(name);
  WriteSampleTarget(path, SampleTargetOptions{});
  return path;
}

std::string RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& b : bytes) b = static_cast<char>(random());
  return bytes;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct BadTarget {
  const char* what;
  // Makes the target in dir and returns the path given to --target.
  std::function<std::string(const TempDir&)> make;
  const std::string& message;  // as RecordingView records it
  bool asNobody;  // run with the permission bits applying, as an ordinary user
};

TEST(BadTarget, EachGetsItsStartMessageAndNothingChanges) {
  const BadTarget cases[] = {
      {"a folder",
       [](const TempDir& dir) {
         fs::create_directory(dir.File("ELEVE.DB"));
         return dir.File("ELEVE.DB");
       },
       kMessageA, false},
      {"a dangling symbolic link",
       [](const TempDir& dir) {
         fs::create_symlink(dir.File("GONE.DB"), dir.File("ELEVE.DB"));
         return dir.File("ELEVE.DB");
       },
       kMessageA, false},
      {"a link to a folder",
       [](const TempDir& dir) {
         fs::create_directory(dir.File("tables"));
         fs::create_directory_symlink(dir.File("tables"), dir.File("ELEVE.DB"));
         return dir.File("ELEVE.DB");
       },
       kMessageA, false},
      {"a named pipe, which no one writes",
       [](const TempDir& dir) {
         if (mkfifo(dir.File("ELEVE.DB").c_str(), 0644) != 0) throw std::runtime_error("mkfifo failed");
         return dir.File("ELEVE.DB");
       },
       kMessageA, false},
      {"a link to a device",
       [](const TempDir& dir) {
         fs::create_symlink("/dev/zero", dir.File("ELEVE.DB"));
         return dir.File("ELEVE.DB");
       },
       kMessageA, false},
      {"a table without read permission",
       [](const TempDir& dir) {
         const std::string path = SampleTable(dir, "ELEVE.DB");
         GiveToNobody(path, 0200);
         return path;
       },
       kMessageC, true},
      {"a table without write permission",
       [](const TempDir& dir) {
         const std::string path = SampleTable(dir, "ELEVE.DB");
         GiveToNobody(path, 0400);
         return path;
       },
       kMessageC, true},
      {"an empty file",
       [](const TempDir& dir) {
         WriteBytes(dir.File("ELEVE.DB"), "");
         return dir.File("ELEVE.DB");
       },
       kMessageC, false},
      {"a table cut inside its header",
       [](const TempDir& dir) {
         const std::string path = SampleTable(dir, "ELEVE.DB");
         const std::string bytes = FileBytes(path);
         const size_t headerSize = static_cast<unsigned char>(bytes[2]) | (static_cast<unsigned char>(bytes[3]) << 8);
         WriteBytes(path, bytes.substr(0, headerSize / 2));
         return path;
       },
       kMessageC, false},
      {"random bytes",
       [](const TempDir& dir) {
         WriteBytes(dir.File("ELEVE.DB"), RandomBytes(40000, 88));
         return dir.File("ELEVE.DB");
       },
       kMessageC, false},
      {"a password-protected table",
       [](const TempDir& dir) {
         // Only the real samples hold one; without them the case is left out
         // (an empty path) and the test ends as skipped.
         if (FoundSamplesDir().empty()) return std::string();
         fs::copy_file(fs::path(FoundSamplesDir()) / "encrypt" / "encrypted.db", dir.File("ELEVE.DB"));
         return dir.File("ELEVE.DB");
       },
       kMessageC, false},
  };

  // A small school: no case gets as far as opening it, and it must not change.
  UseOwnEngineLockFolder();
  TempDir schoolDir;
  SampleSourceOptions school;
  school.students = 30;
  school.classes = 2;
  const std::string source = schoolDir.File("data.ib");
  WriteSampleSource(source, school);
  GiveToNobody(schoolDir.Path(), 0755);
  GiveToNobody(source, 0600);
  const std::string sourceBytes = FileBytes(source);

  bool casesWithoutSamples = false;
  for (const BadTarget& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    GiveToNobody(dir.Path(), 0755);
    const std::string target = c.make(dir);
    if (target.empty()) {
      casesWithoutSamples = true;
      continue;
    }
    // Everything in the folder, as it was: bytes, kind, owner and mode.
    std::map<std::string, std::pair<Status, std::string>> before;
    for (const auto& entry : fs::recursive_directory_iterator(dir.Path()))
      before[entry.path().string()] = {StatusOf(entry.path().string()), FileBytes(entry.path().string())};

    LaunchOptions launch;
    launch.environment = kEnvironment;
    launch.asNobody = c.asNobody;
    TempDir output;
    GiveToNobody(output.Path(), 0777);
    launch.outputFolder = output.Path();
    // The engine's lock files of this test program belong to root: nobody's
    // engine keeps its own.
    TempDir locks;
    GiveToNobody(locks.Path(), 0700);
    if (c.asNobody) launch.environment["FIREBIRD_LOCK"] = locks.Path();
    LaunchedCommand command(ELEVE_CLI_PATH, {"--source", source, "--target", target, "--school-code", "12345"},
                            launch);
    EXPECT_EQ(command.Wait(), 2) << command.Err();
    EXPECT_EQ(command.Err(), MessageLines(c.message));
    EXPECT_EQ(command.Out(), "");

    std::map<std::string, std::pair<Status, std::string>> after;
    for (const auto& entry : fs::recursive_directory_iterator(dir.Path()))
      after[entry.path().string()] = {StatusOf(entry.path().string()), FileBytes(entry.path().string())};
    EXPECT_TRUE(after == before) << "the target's folder changed";
    EXPECT_TRUE(FileBytes(source) == sourceBytes) << "the pedagogy database changed";
  }
  // The other cases ran; a failure among them still fails the test.
  if (casesWithoutSamples) GTEST_SKIP() << MissingSamplesLine();
}

// The refusals above come from the permission bits, not from running as
// nobody: the same command as nobody over a table nobody may read and write
// finishes the transfer.
TEST(BadTarget, NobodyWithReadAndWritePermissionTransfers) {
  if (!CanDropToNobody()) GTEST_SKIP() << "the test runs as an ordinary user already";
  UseOwnEngineLockFolder();
  TempDir dir;
  GiveToNobody(dir.Path(), 0755);
  SampleSourceOptions school;
  school.students = 30;
  school.classes = 2;
  WriteSampleSource(dir.File("data.ib"), school);
  GiveToNobody(dir.File("data.ib"), 0600);
  const std::string target = SampleTable(dir, "ELEVE.DB");
  GiveToNobody(target, 0600);
  TempDir output;
  GiveToNobody(output.Path(), 0777);
  LaunchOptions launch;
  launch.environment = kEnvironment;
  launch.asNobody = true;
  launch.outputFolder = output.Path();
  // The engine's lock files of this test program belong to root: nobody's
  // engine keeps its own.
  TempDir locks;
  GiveToNobody(locks.Path(), 0700);
  launch.environment["FIREBIRD_LOCK"] = locks.Path();
  LaunchedCommand command(ELEVE_CLI_PATH,
                          {"--source", dir.File("data.ib"), "--target", target, "--school-code", "12345"}, launch);
  EXPECT_EQ(command.Wait(), 0) << command.Err();
  EXPECT_EQ(command.Out(), "written=30 classes=2\n");
  EXPECT_EQ(TargetRows(target).size(), 30u);
}

// True while the process runs (it has not ended and become a zombie).
bool StillRunning(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string id, name, state;
  stat >> id >> name >> state;
  return stat && state != "Z";
}

// A table another transfer is writing: the second command is refused with
// message C while the first finishes with the complete table.
TEST(BadTarget, ATableAnotherTransferIsWritingIsRefused) {
  UseOwnEngineLockFolder();
  TempDir dir;
  SampleSourceOptions school;
  school.students = 3000;
  school.classes = 6;
  const std::string source = dir.File("data.ib");
  WriteSampleSource(source, school);
  const std::vector<std::string> firstArguments = {"--source", source, "--target", dir.File("ELEVE.DB"),
                                                   "--school-code", "12345"};
  // The complete table, from a run of its own.
  WriteSampleTarget(dir.File("REF.DB"), SampleTargetOptions{});
  const ChildResult reference =
      RunChild(ELEVE_CLI_PATH, {"--source", source, "--target", dir.File("REF.DB"), "--school-code", "12345"},
               kEnvironment);
  ASSERT_EQ(reference.exitCode, 0) << reference.err;
  const TableSnapshot complete = Snapshot(dir.File("REF.DB"));
  ASSERT_EQ(complete.ours.size(), 3000u);

  WriteSampleTarget(dir.File("ELEVE.DB"), SampleTargetOptions{});
  std::optional<ChildResult> second;
  bool firstStillRunning = false;
  const ChildResult first =
      RunChild(ELEVE_CLI_PATH, firstArguments, kEnvironment, [&](const std::string& line, pid_t child) {
        // The first class's status line: the first command holds the table
        // and writes its records.
        if (second || line.rfind(kClassStatus, 0) != 0) return;
        second = RunChild(ELEVE_CLI_PATH, firstArguments, kEnvironment);
        firstStillRunning = StillRunning(child);
      });
  ASSERT_TRUE(second.has_value()) << first.err;
  EXPECT_TRUE(firstStillRunning) << "the first transfer ended before the second started: make the school larger";
  EXPECT_EQ(second->exitCode, 2) << second->err;
  EXPECT_EQ(second->err, MessageLines(kMessageC));
  EXPECT_EQ(second->out, "");
  EXPECT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(first.out, "written=3000 classes=6\n");
  const TableSnapshot written = Snapshot(dir.File("ELEVE.DB"));
  EXPECT_TRUE(written.ours == complete.ours) << "our reader: the first transfer's table is not complete";
  EXPECT_TRUE(written.pxlib == complete.pxlib) << "pxlib: the first transfer's table is not complete";
}

}  // namespace

}  // namespace eleve
