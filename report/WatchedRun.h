#pragma once
// One start request, or one check, run under a level watcher of its own: the
// headless command and the window both run it this way, so that the report of
// a run and the decision whether it lists something to fix are made alike.

#include <optional>

#include "LevelReport.h"
#include "LevelWatcher.h"
#include "TransferRun.h"

namespace eleve {

class WatchedRun {
 public:
  // writing: the start request, which empties and writes the target (Start);
  // false: the check, which writes nothing (Check). The watcher is attached
  // to run for this object's life.
  WatchedRun(TransferRun& run, bool writing);
  ~WatchedRun();
  WatchedRun(const WatchedRun&) = delete;
  WatchedRun& operator=(const WatchedRun&) = delete;

  // Runs the start request or the check. A failure or a stop passes on to the
  // caller; the report keeps what the run had shown before it.
  void Run();

  // What the run has shown so far: all of it once Run has returned or failed.
  LevelReport Report() const { return watcher_.Report(); }

  // The report, when it lists something to fix or columns of the table
  // holding values the run does not write, whether the run ended or a
  // failure stopped it; nothing for a clean level (columns left empty for
  // want of an exam slot, a class subject, a trimester row or a source value
  // are information, not faults).
  std::optional<LevelReport> Findings() const;

 private:
  TransferRun& run_;
  bool writing_;
  LevelWatcher watcher_;
};

}  // namespace eleve
