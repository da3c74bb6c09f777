// What a write cut short in place leaves, made on purpose rather than hit by
// chance: a Post cut between its record and the header's counters, and an
// emptying cut between the header and the cut of the file. A run no longer
// writes the table in place (it replaces it whole), but such a table may
// come from an earlier version of the program or from another writer of the
// engine: each must be a table both readers take, and the next run must
// fill it.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>
#include <map>
#include <string>

#include "ChildProcess.h"
#include "LaunchedCommand.h"
#include "RunTestSupport.h"
#include "SampleSource.h"
#include "SampleTarget.h"
#include "TargetCheck.h"
#include "TempDir.h"

namespace eleve {

namespace {

const std::map<std::string, std::string> kEnvironment = {
    {"LC_ALL", "C.UTF-8"}, {"ISC_USER", "SYSDBA"}, {"ISC_PASSWORD", "emptying-secret"}};

// A school of students pupils, a student table and the command's arguments
// over them, after one complete run.
struct RunOver {
  TempDir dir;
  std::string source = dir.File("data.ib");
  std::string target = dir.File("ELEVE.DB");
  std::vector<std::string> arguments = {"--source", source, "--target", target, "--school-code", "12345"};
  TableSnapshot complete;

  explicit RunOver(int students) {
    UseOwnEngineLockFolder();
    SampleSourceOptions school;
    school.students = students;
    school.classes = 3;
    WriteSampleSource(source, school);
    WriteSampleTarget(target, SampleTargetOptions{});
    const ChildResult first = RunChild(ELEVE_CLI_PATH, arguments, kEnvironment);
    if (first.exitCode != 0) throw std::runtime_error("the first run failed: " + first.err);
    complete = Snapshot(target);
  }
};

// Puts the header's counters back as they stood before the last Post:
// one record less and, when that record opened a block, one block less. The
// record itself and the link to its block stay, as the Post wrote them first.
void CutLastPostShort(const std::string& path) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  unsigned char head[0x58];
  file.read(reinterpret_cast<char*>(head), sizeof head);
  const auto word = [&head](int at) { return head[at] | (head[at + 1] << 8); };
  const int recordSize = word(0x00);
  const int perBlock = (head[0x05] * 1024 - 6) / recordSize;
  const int32_t records = head[0x06] | (head[0x07] << 8) | (head[0x08] << 16) | (head[0x09] << 24);
  const auto put = [&file](std::streamoff at, uint32_t value, int bytes) {
    file.seekp(at);
    for (int i = 0; i < bytes; ++i) file.put(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  put(0x06, static_cast<uint32_t>(records - 1), 4);
  if ((records - 1) % perBlock == 0) {
    const int blocks = word(0x0C) - 1;
    for (std::streamoff at : {0x0A, 0x0C, 0x10, 0x3A}) put(at, static_cast<uint32_t>(blocks), 2);
  }
  ASSERT_TRUE(file.good()) << path;
}

struct CutPost {
  const char* what;
  int students;
};

TEST(InterruptedPost, LeavesTheHeaderOneRecordBehindAndTheNextRunFillsTheTable) {
  // 14 records fill a block of the sample table: 100 students end with two
  // records in the last block, 99 with one record in a block of its own.
  const CutPost cases[] = {{"record inside the last block", 100}, {"record opening a new block", 99}};
  for (const CutPost& c : cases) {
    SCOPED_TRACE(c.what);
    RunOver run(c.students);
    CutLastPostShort(run.target);
    // Our reader walks the blocks and gives every whole record, pxlib the
    // records the header counts: both are the first records of the run.
    PrefixState state;
    EXPECT_EQ(CheckPrefix(run.target, run.complete, state), "");
    EXPECT_TRUE(state.headerLags());
    EXPECT_EQ(state.counted, c.students - 1);
    EXPECT_EQ(state.inBlocks, c.students);

    const ChildResult next = RunChild(ELEVE_CLI_PATH, run.arguments, kEnvironment);
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_TRUE(Snapshot(run.target).ours == run.complete.ours);
  }
}

// Writes over the table's header the counters emptying writes first (no
// record, no block), leaving every block after the header where it was: the
// state of a kill between the header's write and the cut of the file.
void CutEmptyingShort(const std::string& path) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  const auto put = [&file](std::streamoff at, int bytes) {
    file.seekp(at);
    for (int i = 0; i < bytes; ++i) file.put('\0');
  };
  put(0x06, 4);  // records
  for (std::streamoff word : {0x0A, 0x0C, 0x0E, 0x10, 0x3A, 0x4D}) put(word, 2);  // block counters
  ASSERT_TRUE(file.good()) << path;
}

// A table whose emptying was cut short is read as empty, the check before
// emptying passes and the next run fills it: the start request is never blocked.
TEST(InterruptedEmptying, LeavesAnEmptyTableTheNextRunFills) {
  RunOver run(100);
  CutEmptyingShort(run.target);
  PrefixState state;
  EXPECT_EQ(CheckPrefix(run.target, run.complete, state), "");
  EXPECT_EQ(state.inBlocks, 0);

  const ChildResult next = RunChild(ELEVE_CLI_PATH, run.arguments, kEnvironment);
  EXPECT_EQ(next.exitCode, 0) << next.err;
  EXPECT_TRUE(Snapshot(run.target).ours == run.complete.ours);
}

}  // namespace

}  // namespace eleve
