// The built headless command killed with SIGKILL at random moments of a
// transfer of a few thousand students: what each kill leaves must be a valid
// table holding exactly the first records of a complete run, and a following
// run over it must finish with the complete table.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "LaunchedCommand.h"
#include "SampleSource.h"
#include "SampleTarget.h"
#include "TargetCheck.h"
#include "TempDir.h"

namespace eleve {

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

const std::map<std::string, std::string> kEnvironment = {
    {"LC_ALL", "C.UTF-8"}, {"ISC_USER", "SYSDBA"}, {"ISC_PASSWORD", "kill-test-secret"}};

constexpr int kStudents = 3000;
constexpr int kClasses = 12;
// Five digits and a four-digit ordinal: every code has the same length, so
// the key order of a keyed table is the order of the run.
const char* const kSchoolCode = "12345";
const std::string kClassStatus = "معالجة الفوج التربوي ";

// The pedagogy database of the school, made once for the whole test program.
const std::string& SchoolPath() {
  UseOwnEngineLockFolder();
  static TempDir dir;
  static const std::string path = [] {
    SampleSourceOptions options;
    options.students = kStudents;
    options.classes = kClasses;
    options.seed = 8;
    WriteSampleSource(dir.File("data.ib"), options);
    return dir.File("data.ib");
  }();
  return path;
}

// The bytes of the table and of its primary index, when it has one.
std::string FamilyBytes(const std::string& table) {
  std::string bytes;
  for (const std::string& path : {table, table.substr(0, table.size() - 3) + ".PX"}) {
    std::ifstream file(path, std::ios::binary);
    bytes.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    bytes += '|';
  }
  return bytes;
}

std::vector<std::string> Arguments(const std::string& target) {
  return {"--source", SchoolPath(), "--target", target, "--school-code", kSchoolCode};
}

// What a complete run over the student table takes, measured on the spot.
struct ReferenceRun {
  TableSnapshot table;
  Seconds whole{};        // from start to exit
  Seconds startRequest{};  // from start to the first class's status line
};

ReferenceRun RunToTheEnd(const std::string& target) {
  ReferenceRun reference;
  const Clock::time_point start = Clock::now();
  std::optional<Clock::time_point> firstClass;
  const ChildResult result = RunChild(ELEVE_CLI_PATH, Arguments(target), kEnvironment,
                                      [&](const std::string& line, pid_t) {
                                        if (!firstClass && line.rfind(kClassStatus, 0) == 0) firstClass = Clock::now();
                                      });
  reference.whole = Clock::now() - start;
  reference.startRequest = firstClass.value_or(start) - start;
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "written=" + std::to_string(kStudents) + " classes=" + std::to_string(kClasses) + "\n");
  reference.table = Snapshot(target);
  return reference;
}

struct KillTally {
  int trials = 0;          // runs started
  int killed = 0;         // the kill came before the command ended
  int duringStart = 0;    // killed while the start request ran (no class shown yet)
  int headerLagged = 0;   // a Post was cut between its record and the header
  int indexLagged = 0;    // a keyed table's Post was cut before its index
  int emptied = 0;        // no record left
  int untouched = 0;      // the complete table of the run before, not yet emptied
  int survived = 0;       // valid prefix and a complete table after the next run
};

// Kills trials runs over the student table, each at a moment drawn from its
// own seed.
// Every run starts on the complete table the run before it left.
void KillRepeatedly(bool keyed, uint32_t firstSeed, int trials) {
  SchoolPath();  // the database is made before anything is timed
  TempDir work;
  const std::string target = work.File("ELEVE.DB");
  SampleTargetOptions tableOptions;
  tableOptions.keyed = keyed;
  WriteSampleTarget(target, tableOptions);
  const ReferenceRun reference = RunToTheEnd(target);
  ASSERT_EQ(reference.table.ours.size(), static_cast<size_t>(kStudents));
  ASSERT_EQ(reference.table.pxlib.size(), static_cast<size_t>(kStudents));
  // A table with these bytes is the complete table both readers checked.
  const std::string completeBytes = FamilyBytes(target);

  LaunchOptions launch;
  launch.environment = kEnvironment;
  launch.outputFolder = work.Path();
  KillTally tally;
  std::ostringstream counts;  // records left by each kill, for the summary
  // The share of a run spent writing records, and how long the last complete
  // run took: the machine's load changes while the test runs.
  const double writingShare = (reference.whole - reference.startRequest) / reference.whole;
  Seconds lastWhole = reference.whole;
  // A run that ends before its kill is not counted: another seed is drawn.
  for (uint32_t seed = firstSeed; tally.killed < trials && seed < firstSeed + 2 * static_cast<uint32_t>(trials); ++seed) {
    std::mt19937 random(seed);
    const double fraction = std::uniform_real_distribution<double>(0.0, 1.0)(random);
    // A quarter of the kills come while the start request checks the table
    // and opens the database, measured from the start; the others while the
    // records are written, measured from the first class's status line.
    const bool inStartRequest = tally.trials % 4 == 0;
    const Seconds delay = inStartRequest ? reference.startRequest * fraction : lastWhole * writingShare * fraction;
    std::ostringstream where;
    where << "seed " << seed << " (" << (keyed ? "keyed" : "plain") << " table): killed "
          << static_cast<int>(delay.count() * 1000) << " ms after "
          << (inStartRequest ? "the start" : "the first class's status line") << ", the last complete run took "
          << static_cast<int>(lastWhole.count() * 1000) << " ms";
    SCOPED_TRACE(where.str());
    ++tally.trials;

    // The embedded engine's shared lock files do not recover from an owner
    // killed while holding one of their locks (every later attach would wait
    // for it), so each killed run and each run after it gets lock files of
    // its own: what the test examines is the table, not the engine.
    TempDir killedLocks;
    TempDir nextLocks;
    for (const TempDir* locks : {&killedLocks, &nextLocks}) chmod(locks->Path().c_str(), 01777);
    launch.environment["FIREBIRD_LOCK"] = killedLocks.Path();
    {
      LaunchedCommand command(ELEVE_CLI_PATH, Arguments(target), launch);
      if (!inStartRequest) {
        const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(60);
        while (command.Err().find(kClassStatus) == std::string::npos && !command.WaitFor(std::chrono::milliseconds(0)) &&
               Clock::now() < giveUp)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      std::this_thread::sleep_for(delay);
      const int code = command.Kill();
      if (code == 128 + SIGKILL) {
        ++tally.killed;
        if (command.Err().find(kClassStatus) == std::string::npos) ++tally.duringStart;
      } else {
        EXPECT_EQ(code, 0) << command.Err();
      }
    }

    PrefixState state{kStudents, kStudents};
    const bool untouched = FamilyBytes(target) == completeBytes;
    const std::string problems = untouched ? "" : CheckPrefix(target, reference.table, state);
    EXPECT_EQ(problems, "") << "what the kill left";
    if (state.headerLags()) ++tally.headerLagged;
    if (state.indexLags) ++tally.indexLagged;
    if (state.inBlocks == 0) ++tally.emptied;
    if (untouched) ++tally.untouched;
    counts << state.inBlocks << (state.headerLags() ? "+" : "") << (state.indexLags ? "i" : "") << " ";

    // A normal run over what the kill left: refused by nothing, complete.
    const Clock::time_point nextStart = Clock::now();
    launch.environment["FIREBIRD_LOCK"] = nextLocks.Path();
    LaunchedCommand next(ELEVE_CLI_PATH, Arguments(target), launch);
    const std::optional<int> nextCode = next.WaitFor(std::chrono::seconds(60));
    lastWhole = Clock::now() - nextStart;
    EXPECT_EQ(nextCode, std::optional<int>(0)) << "the run after the kill (nothing: it still ran after a minute): "
                                                << next.Err();
    // A table or an engine no run can take any more would fail every trial after it.
    if (nextCode != std::optional<int>(0)) break;
    PrefixState complete{kStudents, kStudents};
    const std::string completeProblems =
        FamilyBytes(target) == completeBytes ? "" : CheckPrefix(target, reference.table, complete);
    EXPECT_EQ(completeProblems, "") << "after the next run";
    EXPECT_EQ(complete.counted, kStudents) << "after the next run";
    EXPECT_EQ(complete.inBlocks, kStudents) << "after the next run";
    if (problems.empty() && completeProblems.empty() && complete.counted == kStudents &&
        complete.inBlocks == kStudents)
      ++tally.survived;
  }
  std::printf("%s table, a complete run %.0f ms (start request %.0f ms): %d of %d runs survived (seeds %u "
              "to %u); %d killed before the end, %d of them during the start request; %d left the header one record "
              "behind its blocks, %d the primary index one record behind, %d no record, %d the table not yet emptied.\nrecords left by each kill "
              "(+: the header lagged, i: the index lagged): %s\n",
              keyed ? "Keyed" : "Plain", reference.whole.count() * 1000, reference.startRequest.count() * 1000,
              tally.survived, tally.trials, firstSeed, firstSeed + static_cast<uint32_t>(tally.trials) - 1, tally.killed, tally.duringStart, tally.headerLagged, tally.indexLagged, tally.emptied,
              tally.untouched, counts.str().c_str());
  EXPECT_EQ(tally.killed, trials);
  EXPECT_EQ(tally.survived, tally.trials);
}

// One group of kills: the table, the first seed and how many kills. The
// groups are tests of their own, so that two of them can run at once; their
// seeds never overlap (a group draws at most twice as many as it kills).
struct TrialGroup {
  const char* name;
  bool keyed;
  uint32_t firstSeed;
  int trials;
};

void PrintTo(const TrialGroup& group, std::ostream* out) { *out << group.name; }

class KilledTransfer : public ::testing::TestWithParam<TrialGroup> {};

TEST_P(KilledTransfer, LeavesAPrefixOfTheTableAndTheNextRunCompletesIt) {
  KillRepeatedly(GetParam().keyed, GetParam().firstSeed, GetParam().trials);
}

INSTANTIATE_TEST_SUITE_P(Seeds, KilledTransfer,
                         ::testing::Values(TrialGroup{"PlainFirst25", false, 1, 25},
                                           TrialGroup{"PlainNext25", false, 101, 25},
                                           TrialGroup{"Keyed20", true, 1001, 20}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace eleve
