// The headless command killed at seeded moments around the embedded engine's
// attach, statement preparation, fetches and detach, every run sharing one
// lock folder (FIREBIRD_LOCK) as the runs on a machine do: the run after each
// kill must end within a time limit, never wait forever on a lock the killed
// run held.

#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "CrashSweep.h"
#include "LaunchedCommand.h"
#include "source/SourceDatabase.h"
#include "SampleSource.h"
#include "SampleTarget.h"
#include "TempDir.h"

namespace eleve {

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

const std::map<std::string, std::string> kEnvironment = {
    {"LC_ALL", "C.UTF-8"}, {"ISC_USER", "SYSDBA"}, {"ISC_PASSWORD", "lock-test-secret"}};
const std::string kClassStatus = "معالجة الفوج التربوي ";
const std::string kRunFinished = "انتهت العملية";
// Far above a whole run of the small school (well under a second), far below forever.
constexpr auto kNextRunLimit = std::chrono::seconds(30);

// Where a trial kills the run.
enum class Moment { Attach, Fetch, Detach };
const char* Named(Moment moment) {
  return moment == Moment::Attach ? "attach and prepare" : moment == Moment::Fetch ? "fetch" : "detach";
}

// Waits until the command's standard error holds text, or it ended, or 10 s passed.
void AwaitLine(const LaunchedCommand& command, const std::string& text) {
  const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(10);
  while (command.Err().find(text) == std::string::npos && Clock::now() < giveUp) {
    if (kill(command.Pid(), 0) != 0) return;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

TEST(EngineLocks, ARunKilledAroundItsDatabaseCallsBlocksNoLaterRun) {
  const int trials = FullCrashSweep() ? 120 : 24;
  TempDir dir;
  SampleSourceOptions school;
  school.students = 200;
  school.classes = 5;
  UseOwnEngineLockFolder();  // the sample database is written under the test's own lock folder
  WriteSampleSource(dir.File("data.ib"), school);
  const std::string target = dir.File("ELEVE.DB");
  WriteSampleTarget(target, SampleTargetOptions{});
  const std::vector<std::string> arguments = {"--source", dir.File("data.ib"), "--target", target,
                                              "--school-code", "12345"};
  // One lock folder shared by every run of a trial group, as on a machine.
  auto locks = std::make_unique<TempDir>();
  chmod(locks->Path().c_str(), 01777);
  LaunchOptions launch;
  launch.environment = kEnvironment;
  launch.outputFolder = dir.Path();

  // How long the start request takes, for the kills around attach.
  Milliseconds startRequest{0};
  {
    launch.environment["FIREBIRD_LOCK"] = locks->Path();
    const Clock::time_point start = Clock::now();
    LaunchedCommand first(ELEVE_CLI_PATH, arguments, launch);
    AwaitLine(first, kClassStatus);
    startRequest = std::chrono::duration_cast<Milliseconds>(Clock::now() - start);
    ASSERT_EQ(first.WaitFor(kNextRunLimit), std::optional<int>(0)) << first.Err();
  }

  int killed = 0, hangs = 0, failedNext = 0;
  std::map<Moment, int> killedAt;
  std::ostringstream hangNotes;
  for (int trial = 0; trial < trials; ++trial) {
    const uint32_t seed = 5000 + static_cast<uint32_t>(trial);
    std::mt19937 random(seed);
    const Moment moment = static_cast<Moment>(trial % 3);
    std::uniform_int_distribution<int> micros(0, moment == Moment::Attach ? static_cast<int>(startRequest.count()) * 1000
                                                 : moment == Moment::Fetch ? 50000 : 3000);
    const auto delay = std::chrono::microseconds(micros(random));
    SCOPED_TRACE("seed " + std::to_string(seed) + ": killed " + std::to_string(delay.count()) + " us into " +
                 Named(moment));
    launch.environment["FIREBIRD_LOCK"] = locks->Path();
    {
      LaunchedCommand command(ELEVE_CLI_PATH, arguments, launch);
      if (moment == Moment::Fetch) AwaitLine(command, kClassStatus);
      if (moment == Moment::Detach) AwaitLine(command, kRunFinished);
      std::this_thread::sleep_for(delay);
      if (command.Kill() == 128 + SIGKILL) {
        ++killed;
        ++killedAt[moment];
      }
    }
    LaunchedCommand next(ELEVE_CLI_PATH, arguments, launch);
    const std::optional<int> code = next.WaitFor(kNextRunLimit);
    if (!code) {
      ++hangs;
      hangNotes << "seed " << seed << " (" << Named(moment) << "): the next run still waited after "
                << kNextRunLimit.count() << " s; lock files:";
      for (const auto& entry : std::filesystem::directory_iterator(locks->Path()))
        hangNotes << " " << entry.path().filename().string();
      hangNotes << "\n";
      next.Kill();
      ADD_FAILURE() << "the run after the kill waited more than " << kNextRunLimit.count() << " s";
      locks = std::make_unique<TempDir>();  // later trials start from lock files nobody holds
      chmod(locks->Path().c_str(), 01777);
    } else if (*code != 0) {
      ++failedNext;
      ADD_FAILURE() << "the run after the kill ended with " << *code << ": " << next.Err();
    }
  }
  std::printf("%d trials, %d killed (attach and prepare %d, fetch %d, detach %d), %d next runs waited past %lld s, "
              "%d failed; start request %lld ms\n%s",
              trials, killed, killedAt[Moment::Attach], killedAt[Moment::Fetch], killedAt[Moment::Detach], hangs,
              static_cast<long long>(kNextRunLimit.count()), failedNext, static_cast<long long>(startRequest.count()),
              hangNotes.str().c_str());
}

// A lock file of the engine held by another process (here the engine's
// initialisation lock, held by the test): the attach gives up after its
// limit, the command answers message D and says which folder blocks and how
// to clear it; once the lock is gone the next run completes.
TEST(EngineLocks, AnAttachWaitingOnAHeldLockFileEndsWithMessageDAndTheFolder) {
  TempDir dir;
  SampleSourceOptions school;
  school.students = 20;
  school.classes = 2;
  UseOwnEngineLockFolder();
  WriteSampleSource(dir.File("data.ib"), school);
  const std::string target = dir.File("ELEVE.DB");
  WriteSampleTarget(target, SampleTargetOptions{});
  const std::vector<std::string> arguments = {"--source", dir.File("data.ib"), "--target", target,
                                              "--school-code", "12345"};
  TempDir locks;
  chmod(locks.Path().c_str(), 01777);
  LaunchOptions launch;
  launch.environment = kEnvironment;
  launch.environment["FIREBIRD_LOCK"] = locks.Path();
  launch.outputFolder = dir.Path();
  {
    LaunchedCommand first(ELEVE_CLI_PATH, arguments, launch);  // makes the engine's lock files
    ASSERT_EQ(first.WaitFor(kNextRunLimit), std::optional<int>(0)) << first.Err();
  }
  const int held = open((locks.Path() + "/fb_init").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  {
    const Clock::time_point start = Clock::now();
    LaunchedCommand blocked(ELEVE_CLI_PATH, arguments, launch);
    const std::optional<int> code = blocked.WaitFor(std::chrono::seconds(kEngineAttachLimitSeconds + 15));
    const auto waited = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start);
    ASSERT_EQ(code, std::optional<int>(2)) << "after " << waited.count() << " s: " << blocked.Err();
    EXPECT_GE(waited.count(), kEngineAttachLimitSeconds - 1);
    EXPECT_NE(blocked.Err().find("لا أستطيع الاتصال بقاعدة بيانات"), std::string::npos) << blocked.Err();
    EXPECT_NE(blocked.Err().find("ينتظر ملفات القفل في " + locks.Path()), std::string::npos) << blocked.Err();
    EXPECT_NE(blocked.Err().find("فاحذف هذا المجلد"), std::string::npos) << blocked.Err();
  }
  close(held);
  LaunchedCommand next(ELEVE_CLI_PATH, arguments, launch);
  EXPECT_EQ(next.WaitFor(kNextRunLimit), std::optional<int>(0)) << next.Err();
}

}  // namespace

}  // namespace eleve
