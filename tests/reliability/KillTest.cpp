// The built headless command killed with SIGKILL at seeded random moments of a
// transfer: after each kill, and before any next run, every file of the
// table's family (.DB, .PX, .Xnn/.Ynn) must be exactly as it was before the
// run or exactly as a complete run leaves it, all of them from the same one
// of the two; the run's own temporary files may lie beside them. A kill in
// the instant between two renames may leave some files old and some new,
// each whole, with the commit record beside them that the next start
// finishes from. The next run then leaves the complete table and no other file.
// By default (CI) a bounded seeded subset over a school of 3,000 students;
// with ELEVE_KILL_SWEEP=full (ctest -L kill-sweep) 100 kills and more during
// runs of 20,000 students.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "FamilyState.h"
#include "LaunchedCommand.h"
#include "SampleSource.h"
#include "SampleTarget.h"
#include "StudentSecondaryIndexes.h"
#include "TargetCheck.h"
#include "TempDir.h"

namespace eleve {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

const std::map<std::string, std::string> kEnvironment = {
    {"LC_ALL", "C.UTF-8"}, {"ISC_USER", "SYSDBA"}, {"ISC_PASSWORD", "kill-test-secret"}};

const char* const kSchoolCode = "12345";
const std::string kClassStatus = "معالجة الفوج التربوي ";
// The columns the keyed table's secondary indexes are kept over.
const std::vector<std::string> kIndexedColumns = {"nom", "class"};

bool FullKillSweep() {
  const char* sweep = std::getenv("ELEVE_KILL_SWEEP");
  return sweep != nullptr && std::string(sweep) == "full";
}

int Students() { return FullKillSweep() ? 20000 : 3000; }

// The pedagogy database of the school, made once for the whole test program,
// forty students a class.
const std::string& SchoolPath() {
  UseOwnEngineLockFolder();
  static TempDir dir;
  static const std::string path = [] {
    SampleSourceOptions options;
    options.students = Students();
    options.classes = Students() / 40;
    options.seed = 8;
    WriteSampleSource(dir.File("data.ib"), options);
    return dir.File("data.ib");
  }();
  return path;
}

std::vector<std::string> Arguments(const std::string& target) {
  return {"--source", SchoolPath(), "--target", target, "--school-code", kSchoolCode};
}

// The names of both states' files.
FamilyFiles Names(const FamilyFiles& before, const FamilyFiles& after) {
  FamilyFiles names = before;
  names.insert(after.begin(), after.end());
  return names;
}

// The files of the folder named as a file of either state, as they are now.
FamilyFiles KnownFiles(const std::string& target, const FamilyFiles& names) {
  FamilyFiles now = ReadFamily(target);
  std::erase_if(now, [&](const auto& entry) { return !names.contains(entry.first); });
  return now;
}

// What a complete run over the table takes, measured on the spot.
struct ReferenceRun {
  FamilyFiles after;
  TableSnapshot table;
  Seconds whole{};         // from start to exit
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
  EXPECT_EQ(result.out, "written=" + std::to_string(Students()) + " classes=" + std::to_string(Students() / 40) + "\n");
  reference.after = ReadFamily(target);
  reference.table = Snapshot(target);
  return reference;
}

// Where in the run a kill is aimed.
enum class Moment { StartRequest, Writing, End, Renames };

const char* Described(Moment moment) {
  switch (moment) {
    case Moment::StartRequest: return "the start request";
    case Moment::Writing: return "the writing";
    case Moment::End: return "the end";
    case Moment::Renames: return "the renames";
  }
  return "";
}

struct KillTally {
  int trials = 0;       // runs started
  int killed = 0;       // the kill came before the command ended
  int duringStart = 0;  // killed while the start request ran (no class shown yet)
  int old = 0;          // every file as before the run
  int fresh = 0;        // every file as the complete run leaves it
  int withTemporaries = 0;  // of those, with other files beside them
  int renaming = 0;     // each file as before or as after, the commit record beside: killed between two renames
  int neither = 0;      // anything else
  int completed = 0;    // the next run left the complete table and nothing else
};

// One group of kills: the table, the first seed and how many kills in CI and
// in the full sweep (the keyed table's 100 in four groups). The groups are
// tests of their own, so that two can run at once; their seeds never overlap
// (a group draws at most twice as many seeds as it kills).
struct TrialGroup {
  const char* name;
  bool keyed;  // keyed on CODE_E, with secondary indexes over kIndexedColumns
  uint32_t firstSeed;
  int trials;
  int fullTrials;
};

void PrintTo(const TrialGroup& group, std::ostream* out) { *out << group.name; }

void KillRepeatedly(const TrialGroup& group) {
  const bool full = FullKillSweep();
  const int trials = full ? group.fullTrials : group.trials;
  const uint32_t firstSeed = group.firstSeed + (full ? 10000u : 0u);
  if (trials == 0) GTEST_SKIP() << "a group of the full sweep of kills only (ELEVE_KILL_SWEEP=full)";
  SchoolPath();  // the database is made before anything is timed
  TempDir work;
  TempDir output;  // the command's standard output and error, apart from the table's folder
  const std::string target = work.File("ELEVE.DB");
  SampleTargetOptions tableOptions;
  tableOptions.keyed = group.keyed;
  WriteSampleTarget(target, tableOptions);
  if (group.keyed) AddSecondaryIndexes(target, kIndexedColumns);
  const FamilyFiles before = ReadFamily(target);
  const TableSnapshot beforeTable = Snapshot(target);
  ASSERT_EQ(WholeTableProblems(target, beforeTable), "") << "the table before the run";

  const ReferenceRun reference = RunToTheEnd(target);
  ASSERT_EQ(reference.table.ours.size(), static_cast<size_t>(Students()));
  ASSERT_EQ(reference.table.pxlib.size(), static_cast<size_t>(Students()));
  ASSERT_EQ(WholeTableProblems(target, reference.table), "") << "the table a complete run leaves";
  std::printf("%s: a complete run of %d students takes %.0f ms here (start request %.0f ms)\n", group.name,
              Students(), reference.whole.count() * 1000, reference.startRequest.count() * 1000);
  std::fflush(stdout);
  const FamilyFiles names = Names(before, reference.after);
  ASSERT_EQ(OtherFiles(work.Path(), names), std::vector<std::string>{}) << "after a complete run";
  // The engine writes the same bytes from the same table and school: a
  // second complete run from the table as it was leaves the same files.
  RestoreFamily(target, before);
  const ReferenceRun again = RunToTheEnd(target);
  ASSERT_TRUE(again.after == reference.after)
      << "two complete runs from the same table left different files: "
      << DescribeFamily(again.after, before, reference.after);

  LaunchOptions launch;
  launch.environment = kEnvironment;
  launch.outputFolder = output.Path();
  KillTally tally;
  std::ostringstream states;  // what each kill left, for the summary
  // The share of a run spent writing records, and how long the last complete
  // run took: the machine's load changes while the test runs.
  const double writingShare = (reference.whole - reference.startRequest) / reference.whole;
  Seconds lastWhole = reference.whole;
  for (uint32_t seed = firstSeed; tally.killed < trials && seed < firstSeed + 2 * static_cast<uint32_t>(trials); ++seed) {
    std::mt19937 random(seed);
    const double fraction = std::uniform_real_distribution<double>(0.0, 1.0)(random);
    // Of every five kills, one comes while the start request checks the
    // table and opens the database, measured from the start; two while the
    // records are written, and one near the end, where the table is flushed
    // and put in place, measured from the first class's status line; one
    // up to 2 ms after the table's file stopped being the file it was (the
    // table's files are being put in place).
    const Moment moments[] = {Moment::StartRequest, Moment::Writing, Moment::End, Moment::Writing, Moment::Renames};
    const Moment moment = moments[tally.trials % 5];
    const Seconds writing = lastWhole * writingShare;
    const Seconds delay = moment == Moment::StartRequest ? reference.startRequest * fraction
                          : moment == Moment::Writing    ? writing * fraction
                          : moment == Moment::End        ? writing * (0.9 + 0.15 * fraction)
                                                         : Seconds(0.002 * fraction);
    std::ostringstream where;
    where << "seed " << seed << " (" << group.name << "): killed " << static_cast<int>(delay.count() * 1e6)
          << " µs into " << Described(moment) << ", the last complete run took "
          << static_cast<int>(lastWhole.count() * 1000) << " ms";
    SCOPED_TRACE(where.str());
    ++tally.trials;
    RestoreFamily(target, before);
    for (const std::string& other : OtherFiles(work.Path(), names)) fs::remove_all(fs::path(work.Path()) / other);

    // The embedded engine's shared lock files do not recover from an owner
    // killed while holding one of their locks (every later attach would wait
    // for it), so each killed run and each run after it gets lock files of
    // its own: what the test examines is the table, not the engine.
    TempDir killedLocks;
    TempDir nextLocks;
    for (const TempDir* locks : {&killedLocks, &nextLocks}) chmod(locks->Path().c_str(), 01777);
    launch.environment["FIREBIRD_LOCK"] = killedLocks.Path();
    bool killed = false;  // false: the run ended before its kill
    struct stat original {};
    ASSERT_EQ(stat(target.c_str(), &original), 0);
    {
      LaunchedCommand command(ELEVE_CLI_PATH, Arguments(target), launch);
      if (moment == Moment::Renames) {
        const Clock::time_point giveUp = Clock::now() + std::chrono::minutes(5);
        for (struct stat now {}; !command.WaitFor(std::chrono::milliseconds(0)) && Clock::now() < giveUp;)
          if (stat(target.c_str(), &now) == 0 && (now.st_ino != original.st_ino || now.st_dev != original.st_dev)) break;
      } else if (moment != Moment::StartRequest) {
        const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(60);
        while (command.Err().find(kClassStatus) == std::string::npos && !command.WaitFor(std::chrono::milliseconds(0)) &&
               Clock::now() < giveUp)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      std::this_thread::sleep_for(delay);
      const int code = command.Kill();
      killed = code == 128 + SIGKILL;
      if (killed) {
        ++tally.killed;
        if (command.Err().find(kClassStatus) == std::string::npos) ++tally.duringStart;
      } else {
        EXPECT_EQ(code, 0) << command.Err();
      }
    }

    // Before any next run: one state or the other, file by file and as a whole.
    const FamilyFiles left = KnownFiles(target, names);
    const std::vector<std::string> temporaries = OtherFiles(work.Path(), names);
    bool commitRecordBeside = false;
    for (const std::string& name : temporaries)
      commitRecordBeside = commitRecordBeside || name.ends_with(".eleve-transfer-commit");
    const FamilyMatch match = MatchFamily(left, before, reference.after, commitRecordBeside);
    std::string beside;
    for (const std::string& name : temporaries) beside += " " + name;
    EXPECT_TRUE(match != FamilyMatch::Neither) << "what the kill left: " << DescribeFamily(left, before, reference.after)
                                               << "beside them:" << (beside.empty() ? " nothing" : beside);
    if (!killed) {
      EXPECT_TRUE(match == FamilyMatch::New && temporaries.empty()) << "a run that ended before its kill";
      states << "f ";
    } else {
      if (match == FamilyMatch::Old) ++tally.old;
      if (match == FamilyMatch::New) ++tally.fresh;
      if (match == FamilyMatch::Renaming) ++tally.renaming;
      if (match == FamilyMatch::Neither) ++tally.neither;
      if ((match == FamilyMatch::Old || match == FamilyMatch::New) && !temporaries.empty()) ++tally.withTemporaries;
      states << (match == FamilyMatch::Old ? "o" : match == FamilyMatch::New ? "n" : match == FamilyMatch::Renaming ? "m" : "x")
             << (temporaries.empty() ? "" : "+") << (moment == Moment::StartRequest ? "s" : moment == Moment::End ? "e" : moment == Moment::Renames ? "r" : "")
             << " ";
    }

    // A normal run over what the kill left: it finishes or discards what it
    // finds, and leaves the complete table and nothing beside it.
    const Clock::time_point nextStart = Clock::now();
    launch.environment["FIREBIRD_LOCK"] = nextLocks.Path();
    LaunchedCommand next(ELEVE_CLI_PATH, Arguments(target), launch);
    // Three times a complete run, and two minutes at least: the machine's
    // load changes while the test runs.
    const auto limit = std::max(std::chrono::seconds(120),
                                std::chrono::duration_cast<std::chrono::seconds>(reference.whole * 3));
    const std::optional<int> nextCode = next.WaitFor(limit);
    lastWhole = Clock::now() - nextStart;
    EXPECT_EQ(nextCode, std::optional<int>(0)) << "the run after the kill (nothing: it still ran after " << limit.count() << " s): "
                                                << next.Err();
    // A table or an engine no run can take any more would fail every trial after it.
    if (nextCode != std::optional<int>(0)) break;
    const FamilyFiles completed = ReadFamily(target);
    const std::vector<std::string> leftovers = OtherFiles(work.Path(), names);
    EXPECT_TRUE(completed == reference.after)
        << "after the next run: " << DescribeFamily(completed, before, reference.after);
    EXPECT_EQ(leftovers, std::vector<std::string>{}) << "files left beside the table after the next run";
    if (completed == reference.after && leftovers.empty()) ++tally.completed;
    // One line a trial, for a sweep stopped before its end.
    std::printf("%s: %s -> %s; the next run %s\n", group.name, where.str().c_str(),
                !killed ? "ended before the kill" : match == FamilyMatch::Old ? "as before" : match == FamilyMatch::New ? "the new table"
                : match == FamilyMatch::Renaming ? "between two renames" : "neither",
                completed == reference.after && leftovers.empty() ? "left the complete table and nothing else" : "failed");
    std::fflush(stdout);
  }
  std::printf("%s (%s, %d students), a complete run %.0f ms (start request %.0f ms), seeds %u to %u: %d runs, %d "
              "killed before the end (%d during the start request); of the kills, %d left the table as it was, %d the "
              "complete new table, %d of those with temporary files beside it, %d killed between two renames, %d neither; "
              "%d next runs left the complete table and nothing else.\nwhat each kill left (o: as before, n: the new "
              "table, m: between two renames, x: neither; +: "
              "temporary files beside; s: aimed at the start request, e: at the end, r: at the renames; f: the run "
              "ended first): %s\n",
              group.name, full ? "full sweep" : "CI subset", Students(), reference.whole.count() * 1000,
              reference.startRequest.count() * 1000, firstSeed, firstSeed + static_cast<uint32_t>(tally.trials) - 1,
              tally.trials, tally.killed, tally.duringStart, tally.old, tally.fresh, tally.withTemporaries,
              tally.renaming, tally.neither, tally.completed, states.str().c_str());
  EXPECT_EQ(tally.killed, trials);
  EXPECT_EQ(tally.neither, 0);
  EXPECT_EQ(tally.completed, tally.trials);
}

class KilledTransfer : public ::testing::TestWithParam<TrialGroup> {};

TEST_P(KilledTransfer, LeavesTheOldTableOrTheNewOneAndTheNextRunCompletesIt) { KillRepeatedly(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Seeds, KilledTransfer,
                         ::testing::Values(TrialGroup{"KeyedWithSecondaryIndexes1", true, 1001, 12, 25},
                                           TrialGroup{"KeyedWithSecondaryIndexes2", true, 2001, 0, 25},
                                           TrialGroup{"KeyedWithSecondaryIndexes3", true, 3001, 0, 25},
                                           TrialGroup{"KeyedWithSecondaryIndexes4", true, 4001, 0, 25},
                                           TrialGroup{"Plain", false, 1, 8, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace eleve
