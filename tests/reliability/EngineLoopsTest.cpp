// Kill loops side by side on a machine whose cores are kept busy, as a
// school's machine running the pedagogy program may be: each loop starts the
// headless command on a school of its own, kills it at a seeded moment
// before it reads its first class (the engine's start and attach, where it
// makes and locks its shared files; measured on the machine, since on busy
// cores that takes far longer than on an idle one), and starts it again. Every run after a kill must finish with
// every student, whatever the killed runs of the other loops left in the
// engine's lock files; then each program runs once more. The children are
// given no FIREBIRD_LOCK, so they choose their lock folders as they do on a
// school's machine, under a runtime folder of the test's own.
//
// ELEVE_ENGINE_LOOPS=full runs 20 kills a loop (CI runs 4);
// ELEVE_ENGINE_LOOPS_LOCK=DIR gives every child the one lock folder DIR, as
// every program shared /tmp/firebird before, to measure that case;
// ELEVE_ENGINE_LOOPS_PROGRAMS=DIR runs the programs of that folder instead of
// this build's (an earlier build's, to measure them).

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LaunchedCommand.h"
#include "TargetCheck.h"
#include "TempDir.h"

namespace eleve {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLoops = 3;
constexpr int kStudents = 300;
// A whole run of the small school takes a few seconds on busy cores; the
// bounded attach gives up after 20 s.
constexpr auto kRunLimit = std::chrono::seconds(45);
const std::string kMessageD = "لا أستطيع الاتصال بقاعدة بيانات";
const std::string kClassStatus = "معالجة الفوج التربوي ";

int KillsPerLoop() {
  const char* loops = std::getenv("ELEVE_ENGINE_LOOPS");
  return loops != nullptr && std::string(loops) == "full" ? 20 : 4;
}

std::optional<std::string> SharedLockFolder() {
  const char* folder = std::getenv("ELEVE_ENGINE_LOOPS_LOCK");
  if (folder == nullptr || *folder == '\0') return std::nullopt;
  return std::string(folder);
}

// The program of this build, or of the folder ELEVE_ENGINE_LOOPS_PROGRAMS names.
std::string Program(const char* built) {
  const char* folder = std::getenv("ELEVE_ENGINE_LOOPS_PROGRAMS");
  if (folder == nullptr || *folder == '\0') return built;
  return std::string(folder) + "/" + std::filesystem::path(built).filename().string();
}

std::string Contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Threads that spin on every core until the object goes.
class BusyCores {
 public:
  BusyCores() {
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < cores; ++i) {
      spinners_.emplace_back([this] {
        volatile unsigned long sink = 0;
        while (!stop_.load(std::memory_order_relaxed)) sink = sink + 1;
      });
    }
  }
  ~BusyCores() {
    stop_ = true;
    for (std::thread& t : spinners_) t.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> spinners_;
};

// How one run ended.
enum class Ending { Finished, MissingStudents, MessageD, OtherFailure, StillWaiting };

struct LoopFigures {
  int killed = 0;  // runs the kill ended (the others had finished first)
  int openingMs = 0;  // the loop's first run, timed up to its first class
  std::map<Ending, int> next;
  std::ostringstream notes;
};

class School {
 public:
  School(const std::string& folder, const LaunchOptions& launch) : folder_(folder), launch_(launch) {
    std::filesystem::create_directories(folder);
    launch_.outputFolder = folder;
  }

  // eleve-sample makes the school's database and its student table.
  Ending Make(uint32_t seed, std::string& err) {
    LaunchedCommand sample(Program(ELEVE_SAMPLE_PATH),
                           {"--out", folder_, "--students", std::to_string(kStudents), "--seed", std::to_string(seed)},
                           launch_);
    return Ended(sample, false, err);
  }

  // A transfer, left to end.
  Ending Transfer(std::string& err) {
    LaunchedCommand run(Program(ELEVE_CLI_PATH), Arguments(), launch_);
    return Ended(run, true, err);
  }

  // A transfer left to end, timed from its start to its first class;
  // nothing when it did not finish with every student.
  std::optional<std::chrono::microseconds> TimedOpening(std::string& err) {
    const Clock::time_point start = Clock::now();
    LaunchedCommand run(Program(ELEVE_CLI_PATH), Arguments(), launch_);
    const Clock::time_point giveUp = start + kRunLimit;
    while (run.Err().find(kClassStatus) == std::string::npos && Clock::now() < giveUp && kill(run.Pid(), 0) == 0) {
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    const auto opening = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    if (Ended(run, true, err) != Ending::Finished) return std::nullopt;
    return opening;
  }

  // A transfer killed delay after its start; true when the kill ended it.
  bool KilledTransfer(std::chrono::microseconds delay) {
    LaunchedCommand run(Program(ELEVE_CLI_PATH), Arguments(), launch_);
    std::this_thread::sleep_for(delay);
    return run.Kill() == 128 + SIGKILL;
  }

  std::string Target() const { return folder_ + "/ELEVE.DB"; }

 private:
  std::vector<std::string> Arguments() const {
    return {"--source", folder_ + "/data.ib", "--target", Target(), "--school-code", "12345"};
  }

  Ending Ended(LaunchedCommand& command, bool countStudents, std::string& err) {
    const std::optional<int> code = command.WaitFor(kRunLimit);
    err = command.Err();
    if (!code) {
      command.Kill();
      return Ending::StillWaiting;
    }
    if (*code != 0) return err.find(kMessageD) != std::string::npos ? Ending::MessageD : Ending::OtherFailure;
    if (!countStudents) return Ending::Finished;
    const size_t students = Snapshot(Target()).ours.size();
    if (students == static_cast<size_t>(kStudents)) return Ending::Finished;
    err = "the table holds " + std::to_string(students) + " students";
    return Ending::MissingStudents;
  }

  std::string folder_;
  LaunchOptions launch_;
};

const char* Named(Ending ending) {
  switch (ending) {
    case Ending::Finished: return "finished with every student";
    case Ending::MissingStudents: return "finished without every student";
    case Ending::MessageD: return "ended with message D";
    case Ending::OtherFailure: return "failed otherwise";
    case Ending::StillWaiting: return "still waited";
  }
  return "";
}

void RunLoop(int loop, int kills, const std::string& folder, const LaunchOptions& launch, LoopFigures& figures) {
  std::filesystem::create_directories(folder);
  School school(folder, launch);
  std::string err;
  const Ending made = school.Make(static_cast<uint32_t>(loop + 1), err);
  if (made != Ending::Finished) {
    figures.notes << "loop " << loop << ": eleve-sample " << Named(made) << ": " << err << "\n";
    return;
  }
  // A first run, timed up to its first class: the kills fall in that time.
  const auto opening = school.TimedOpening(err);
  if (!opening) {
    figures.notes << "loop " << loop << ": the first run failed: " << err << "\n";
    return;
  }
  figures.openingMs = static_cast<int>(opening->count() / 1000);
  for (int kill = 0; kill < kills; ++kill) {
    const uint32_t seed = 3200 + static_cast<uint32_t>(loop * 100 + kill);
    std::mt19937 random(seed);
    std::uniform_int_distribution<long long> micros(0, opening->count());
    const auto delay = std::chrono::microseconds(micros(random));
    if (school.KilledTransfer(delay)) ++figures.killed;
    const Ending next = school.Transfer(err);
    ++figures.next[next];
    if (next != Ending::Finished) {
      figures.notes << "loop " << loop << ", seed " << seed << " (killed after " << delay.count() / 1000
                    << " ms): the next run " << Named(next) << ": " << err << "\n";
    }
  }
}

// Regular files left anywhere under folder.
std::vector<std::string> FilesUnder(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored)) {
    if (!entry.is_directory()) files.push_back(entry.path().string());
  }
  return files;
}

TEST(EngineLoops, KillLoopsSideBySideOnBusyCoresLeaveEveryNextRunWhole) {
  // The test process itself never opens the engine: every database is made
  // and read by the programs it starts.
  unsetenv("FIREBIRD_LOCK");
  TempDir dir;
  const std::string runtime = dir.File("runtime");
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  LaunchOptions launch;
  launch.environment = {{"LC_ALL", "C.UTF-8"},
                        {"ISC_USER", "SYSDBA"},
                        {"ISC_PASSWORD", "loop-test-secret"},
                        {"XDG_RUNTIME_DIR", runtime}};
  const std::optional<std::string> shared = SharedLockFolder();
  if (shared) launch.environment["FIREBIRD_LOCK"] = *shared;

  const int kills = KillsPerLoop();
  std::vector<LoopFigures> figures(kLoops);
  const Clock::time_point start = Clock::now();
  {
    BusyCores busy;
    std::vector<std::thread> loops;
    for (int loop = 0; loop < kLoops; ++loop) {
      loops.emplace_back(RunLoop, loop, kills, dir.File("loop-" + std::to_string(loop)), std::cref(launch),
                         std::ref(figures[static_cast<size_t>(loop)]));
    }
    for (std::thread& t : loops) t.join();
  }
  const auto took = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start);

  int killed = 0;
  std::map<Ending, int> next;
  std::string notes;
  std::string openings;
  for (const LoopFigures& f : figures) {
    killed += f.killed;
    openings += " " + std::to_string(f.openingMs);
    for (const auto& [ending, count] : f.next) next[ending] += count;
    notes += f.notes.str();
  }
  std::printf("%d loops side by side on busy cores, %d kills each, %d killed (the rest had ended), %lld s%s\n", kLoops,
              kills, killed, static_cast<long long>(took.count()),
              shared ? (", one lock folder for every run: " + *shared).c_str() : "");
  std::printf("  a run reached its first class after (ms):%s\n", openings.c_str());
  for (const auto& [ending, count] : next) std::printf("  next runs %s: %d\n", Named(ending), count);
  std::printf("%s", notes.c_str());
  EXPECT_EQ(next[Ending::Finished], kLoops * kills) << notes;

  // Then each program once more, on the cores left idle: eleve-sample makes
  // a school, the command transfers it and eleve-show reads the table.
  School last(dir.File("last"), launch);
  std::string err;
  EXPECT_EQ(last.Make(99, err), Ending::Finished) << err;
  EXPECT_EQ(last.Transfer(err), Ending::Finished) << err;
  LaunchOptions showLaunch = launch;
  showLaunch.outputFolder = dir.File("last");
  LaunchedCommand show(Program(ELEVE_SHOW_PATH), {last.Target(), "--count", "1"}, showLaunch);
  EXPECT_EQ(show.WaitFor(kRunLimit), std::optional<int>(0)) << show.Err();

  // Every lock folder is gone: each program removes its own at its end, and
  // the next start removes those of killed runs.
  if (!shared) {
    EXPECT_EQ(FilesUnder(runtime), std::vector<std::string>{});
  }
}

// Two runs of the command on one source at once, each with a table of its
// own: the engine lets one process at a time have the database file, so
// each run finishes with every student, or is refused with message D and the
// line that another program holds the database, its table untouched.
TEST(EngineLoops, TwoRunsOnOneSourceAtOnceBothFinishOrTheSecondIsRefusedWithNothingLost) {
  unsetenv("FIREBIRD_LOCK");
  TempDir dir;
  const std::string runtime = dir.File("runtime");
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  LaunchOptions launch;
  launch.environment = {{"LC_ALL", "C.UTF-8"},
                        {"ISC_USER", "SYSDBA"},
                        {"ISC_PASSWORD", "loop-test-secret"},
                        {"XDG_RUNTIME_DIR", runtime}};
  School school(dir.Path(), launch);
  std::string err;
  ASSERT_EQ(school.Make(7, err), Ending::Finished) << err;
  const std::string before = Contents(school.Target());
  const std::string heldLine = "برنامج آخر يفتح قاعدة البيانات هذه الآن";
  int refused = 0;
  for (int pair = 0; pair < 3; ++pair) {
    SCOPED_TRACE("pair " + std::to_string(pair));
    std::vector<std::unique_ptr<LaunchedCommand>> runs;
    std::vector<std::string> targets;
    for (int run = 0; run < 2; ++run) {
      const std::string folder = dir.File("pair-" + std::to_string(pair) + "-" + std::to_string(run));
      std::filesystem::create_directories(folder);
      targets.push_back(folder + "/ELEVE.DB");
      std::filesystem::copy_file(school.Target(), targets.back());
      LaunchOptions own = launch;
      own.outputFolder = folder;
      runs.push_back(std::make_unique<LaunchedCommand>(
          Program(ELEVE_CLI_PATH),
          std::vector<std::string>{"--source", dir.File("data.ib"), "--target", targets.back(), "--school-code", "12345"},
          own));
    }
    int finished = 0;
    for (int run = 0; run < 2; ++run) {
      const std::optional<int> code = runs[run]->WaitFor(kRunLimit);
      ASSERT_TRUE(code.has_value()) << "a run still waited after " << kRunLimit.count() << " s";
      if (*code == 0) {
        ++finished;
        EXPECT_EQ(Snapshot(targets[run]).ours.size(), static_cast<size_t>(kStudents));
      } else {
        ++refused;
        EXPECT_EQ(*code, 2) << runs[run]->Err();
        EXPECT_NE(runs[run]->Err().find(kMessageD), std::string::npos) << runs[run]->Err();
        EXPECT_NE(runs[run]->Err().find(heldLine), std::string::npos) << runs[run]->Err();
        EXPECT_EQ(Contents(targets[run]), before) << "a refused run changed its table";
      }
    }
    EXPECT_GE(finished, 1);
  }
  std::printf("3 pairs of runs at once: %d runs refused, the others finished\n", refused);
}

// What a killed run leaves, made on purpose: a lock of the engine's that
// nobody will let go (here its initialisation lock, held by the test) in the
// lock folder of a program that still lives. Every program then waited on it
// while they shared one folder; now the next run has a folder of its own and
// finishes.
TEST(EngineLoops, ALockLeftHeldInAnotherProgramsLockFolderBlocksNoRun) {
  unsetenv("FIREBIRD_LOCK");
  TempDir dir;
  const std::string runtime = dir.File("runtime");
  std::filesystem::create_directories(runtime + "/eleve-engine");
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  std::filesystem::permissions(runtime + "/eleve-engine", std::filesystem::perms::owner_all);
  LaunchOptions launch;
  launch.environment = {{"LC_ALL", "C.UTF-8"},
                        {"ISC_USER", "SYSDBA"},
                        {"ISC_PASSWORD", "loop-test-secret"},
                        {"XDG_RUNTIME_DIR", runtime}};
  const std::optional<std::string> shared = SharedLockFolder();
  if (shared) launch.environment["FIREBIRD_LOCK"] = *shared;
  School school(dir.File("school"), launch);
  std::string err;
  ASSERT_EQ(school.Make(11, err), Ending::Finished) << err;

  // The other program's folder, marked live by its owner lock.
  const std::string held = shared ? *shared : runtime + "/eleve-engine/run-held";
  std::filesystem::create_directories(held);
  std::filesystem::permissions(held, std::filesystem::perms::owner_all);
  const int owner = open((held + "/owner").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  const int init = open((held + "/fb_init").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0660);
  ASSERT_GE(owner, 0);
  ASSERT_GE(init, 0);
  ASSERT_EQ(flock(owner, LOCK_EX), 0);
  ASSERT_EQ(flock(init, LOCK_EX), 0);
  const Ending next = school.Transfer(err);
  std::printf("a run beside a lock left held: %s\n", Named(next));
  EXPECT_EQ(next, Ending::Finished) << err;
  EXPECT_TRUE(std::filesystem::exists(held + "/fb_init")) << "the live program's folder was touched";
  close(init);
  close(owner);
}

}  // namespace

}  // namespace eleve
