// Another process at each step of a run's commit (the commit record's
// write, each rename, the record's removal): whatever file bears the
// table's name is locked by the run, so that process can neither hold the
// table (a run's start request) nor open it to write; after the commit the
// table is free again.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "CrashScenarios.h"
#include "paradox/ParadoxTable.h"
#include "SampleTables.h"
#include "WriteSeams.h"

namespace eleve {

namespace {

// What the other process managed: 0 nothing, 1 it held the table, 2 it
// opened it to write.
int OtherProcessTries(const std::string& path) {
  const pid_t child = fork();
  if (child == 0) {
    ParadoxWriteSeam::Install(nullptr);
    ParadoxTable other("Other");
    other.SetTableName(path);
    try {
      other.Hold();
      _exit(1);
    } catch (...) {
    }
    try {
      other.Open();
      _exit(2);
    } catch (...) {
    }
    _exit(0);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

class OtherProcess : public ParadoxWriteSeam {
 public:
  explicit OtherProcess(std::string path) : path_(std::move(path)) {}
  std::vector<std::string> gotIn;
  int tried = 0;

  void BeforeWrite(const std::string& file, int64_t, const void*, size_t) override {
    if (file.find("-commit") != std::string::npos) Try("before the commit record's write");
  }
  void BeforeTruncate(const std::string&, int64_t) override {}
  void AfterFlush(const std::string&) override {}
  void BeforeRename(const std::string& from, const std::string&) override { Try("before renaming " + from); }
  void BeforeRemove(const std::string& file) override { Try("before removing " + file); }
  void AfterFolderFlush(const std::string&) override {}

 private:
  void Try(const std::string& when) {
    ++tried;
    const int result = OtherProcessTries(path_);
    if (result != 0) gotIn.push_back(when + ": " + std::to_string(result));
  }
  std::string path_;
};

class SecondProcess : public ::testing::TestWithParam<CrashScenario> {};

TEST_P(SecondProcess, CannotGetInWhileTheFilesArePutInPlace) {
  const CrashScenario& scenario = GetParam();
  if (scenario.needsSamples && FoundSamplesDir().empty()) GTEST_SKIP() << MissingSamplesLine();
  TempDir dir;
  const std::string path = scenario.make(dir);
  OtherProcess other(path);
  {
    SeamInstalled installed(other);
    RunOperation(scenario, path);
  }
  EXPECT_GE(other.tried, 3);
  EXPECT_EQ(other.gotIn, std::vector<std::string>{});
  EXPECT_EQ(OtherProcessTries(path), 1) << "after the commit the table is free again";
}

std::vector<CrashScenario> Replacing() {
  std::vector<CrashScenario> scenarios;
  for (const CrashScenario& scenario : CrashScenarios())
    if (scenario.replaces) scenarios.push_back(scenario);
  return scenarios;
}

INSTANTIATE_TEST_SUITE_P(Operations, SecondProcess, ::testing::ValuesIn(Replacing()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace eleve
