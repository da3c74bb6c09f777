/*
 * Lends its own watcher to the run for as long as this object lives, so the run must outlive it.
 */
#include "WatchedRun.h"

namespace eleve {

WatchedRun::WatchedRun(TransferRun& run, bool writing) : run_(run), writing_(writing), watcher_(writing) {
  run_.SetWatcher(&watcher_);
}

WatchedRun::~WatchedRun() { run_.SetWatcher(nullptr); }

void WatchedRun::Run() {
  if (writing_) run_.Start();
  else run_.Check();
}

std::optional<LevelReport> WatchedRun::Findings() const {
  LevelReport report = watcher_.Report();
  if (!report.WorthALook()) return std::nullopt;
  return report;
}

}  // namespace eleve
