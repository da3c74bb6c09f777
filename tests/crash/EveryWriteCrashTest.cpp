// Every write point of the table engine's operations, in turn: the N-th
// write, truncate, rename or removal fails (a write error) or stops the
// process (a kill), for N = 1, 2, 3 ... until the operation completes. After
// each, both readers find one of the states the operation passes through,
// the next Open takes the table and the next run completes. A run's
// replacement passes through two states only: the table as it was, and the
// new one; the next start leaves one of them exactly.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>

#include "common/DataError.h"
#include "CrashScenarios.h"
#include "SampleTables.h"
#include "WriteSeams.h"

namespace eleve {

namespace {

namespace fs = std::filesystem;

class EveryWrite : public ::testing::TestWithParam<CrashScenario> {
 protected:
  void SetUp() override {
    if (GetParam().needsSamples && FoundSamplesDir().empty()) GTEST_SKIP() << MissingSamplesLine();
    states_ = ReferenceStates(GetParam());
    nextRunResult_ = NextRunResult(GetParam());
    table_ = fs::path(GetParam().make(original_)).filename().string();
    TempDir dir;
    CopyTableFiles(original_.Path(), dir.Path());
    WriteCountdown counter(WriteCountdown::Action::Count, 0);
    SeamInstalled installed(counter);
    RunOperation(GetParam(), dir.File(table_));
    writes_ = counter.Seen();
  }

  // The table after a stop or failure at write n: one of the states, taken
  // by the next Open and filled by the next run.
  void Check(const std::string& path, int n, std::set<int>& reached) {
    SCOPED_TRACE("at write " + std::to_string(n) + " of " + std::to_string(writes_));
    int state = -1;
    if (GetParam().replaces) {
      bool betweenRenames = false;
      EXPECT_EQ(CheckReplacedState(path, states_, &state, &betweenRenames), "");
      if (betweenRenames) ++betweenRenames_;
    } else {
      EXPECT_EQ(CheckOneOfStates(path, states_, &state), "");
    }
    reached.insert(state);
    EXPECT_EQ(CheckNextRun(GetParam(), path, states_, nextRunResult_), "");
  }

  void Report(const char* what, const std::set<int>& reached) {
    std::printf("%s %s: %d write points, %zu of %zu states reached", GetParam().name, what, writes_,
                reached.size(), states_.size());
    if (GetParam().replaces) std::printf(", %d stops between two renames", betweenRenames_);
    std::printf("\n");
    betweenRenames_ = 0;
  }

  TempDir original_;
  std::string table_;
  std::vector<TableState> states_;
  TableSnapshot nextRunResult_;
  int writes_ = 0;
  int betweenRenames_ = 0;
};

TEST_P(EveryWrite, StoppedAtEachWriteInTurn) {
  ASSERT_GT(writes_, 0);
  std::set<int> reached;
  for (int n = 1; n <= writes_ + 1; ++n) {
    TempDir dir;
    CopyTableFiles(original_.Path(), dir.Path());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      WriteCountdown stop(WriteCountdown::Action::Stop, n);
      SeamInstalled installed(stop);
      try {
        RunOperation(GetParam(), dir.File(table_));
      } catch (...) {
        _exit(1);
      }
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (n == writes_ + 1) {
      EXPECT_EQ(WEXITSTATUS(status), 0) << "the operation did not complete past its last write";
      break;
    }
    ASSERT_EQ(WEXITSTATUS(status), kStoppedAtWrite) << "at write " << n;
    Check(dir.File(table_), n, reached);
  }
  EXPECT_EQ(reached.size(), states_.size()) << "some state of the operation was never left by a stop";
  Report("stopped", reached);
}

TEST_P(EveryWrite, FailedAtEachWriteInTurn) {
  std::set<int> reached;
  for (int n = 1; n <= writes_; ++n) {
    TempDir dir;
    CopyTableFiles(original_.Path(), dir.Path());
    {
      WriteCountdown fail(WriteCountdown::Action::Fail, n);
      SeamInstalled installed(fail);
      if (!GetParam().replaces) {
        EXPECT_THROW(RunOperation(GetParam(), dir.File(table_)), DataError) << "at write " << n;
      } else {
        // The table's first rename is tried once more when refused (a
        // system that replaces no file open elsewhere): that run completes.
        try {
          RunOperation(GetParam(), dir.File(table_));
        } catch (const DataError&) {
        }
      }
    }
    Check(dir.File(table_), n, reached);
  }
  Report("failed", reached);
}

INSTANTIATE_TEST_SUITE_P(Operations, EveryWrite, ::testing::ValuesIn(CrashScenarios()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace eleve
