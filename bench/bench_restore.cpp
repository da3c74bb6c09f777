// Measures what reading the source from a gbak backup costs: the restore
// into a private copy alone, a whole transfer from the backup (restore, then
// the run), and a whole transfer from the restored database file directly,
// over a level of 10,000 students. The ratio of the last two is the price of
// giving the tool a backup instead of a database.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "source/FirebirdRestore.h"
#include "QuietView.h"
#include "RunView.h"
#include "SampleSource.h"
#include "SampleTarget.h"
#include "TempDir.h"
#include "TransferRun.h"

namespace eleve {

namespace {

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best of a few timings, so that a busy moment of the machine counts less.
double Best(int repeats, const std::function<void()>& work) {
  double best = 1e9;
  for (int i = 0; i < repeats; ++i) best = std::min(best, Seconds(work));
  return best;
}

int Transfer(const std::string& source, const std::string& target) {
  QuietView view(target, source, "12345");
  TransferRun run(view);
  run.Start();
  for (const std::string& message : view.messages) std::fprintf(stderr, "message: %s\n", message.c_str());
  return run.RecordsPosted();
}

}  // namespace

int Main() {
  TempDir dir;
  const std::string original = dir.File("data.ib");
  const std::string backup = dir.File("data.fbk");
  const std::string restored = dir.File("restored.fdb");
  const std::string target = dir.File("ELEVE.DB");
  SampleSourceOptions options;
  options.students = 10000;
  options.classes = 40;
  WriteSampleSource(original, options);
  WriteSampleTarget(target, SampleTargetOptions{});
  const std::string gbak = "gbak -b -user SYSDBA '" + original + "' '" + backup + "'";
  if (std::system(gbak.c_str()) != 0) {
    std::fprintf(stderr, "gbak could not back up the sample database\n");
    return 1;
  }
  constexpr int kRepeats = 3;

  const double restoreOnly = Best(kRepeats, [&] {
    std::filesystem::remove(restored);
    RestoreGbakBackup(backup, restored);
  });
  int written = 0;
  const double fromFile = Best(kRepeats, [&] { written = Transfer(restored, target); });
  int writtenFromBackup = 0;
  const double fromBackup = Best(kRepeats, [&] { writtenFromBackup = Transfer(backup, target); });

  std::printf("backup of %d students: %.1f MB\n", options.students,
              static_cast<double>(std::filesystem::file_size(backup)) / 1e6);
  std::printf("restore alone:                 %7.3f s\n", restoreOnly);
  std::printf("transfer from the restored file: %7.3f s (%d records)\n", fromFile, written);
  std::printf("transfer from the backup:        %7.3f s (%d records)\n", fromBackup, writtenFromBackup);
  std::printf("ratio backup / file:             %7.2f\n", fromBackup / fromFile);
  std::printf("backup - file - restore:         %+7.3f s\n", fromBackup - fromFile - restoreOnly);
  return 0;
}

}  // namespace eleve

int main() { return eleve::Main(); }
