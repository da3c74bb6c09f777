// eleve-transfer-cli: the window's start request and run without a window,
// for servers, scripts and the demo. Exit codes: 0 finished, 1 failure during
// the run, 2 a start message (A to D), 3 a check that found something to fix,
// 64 wrong arguments, 130 stopped by a signal. --check reads the whole level
// and prints the level report, writing nothing; a run prints the report's
// short form on standard error; --json prints the report as JSON instead.
// --restore-previous exchanges the table and the previous generation a run
// kept beside it (0 done, 2 a message or no previous generation).

#include <clocale>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "ConsoleView.h"
#include "FailureText.h"
#include "ReportJson.h"
#include "ReportText.h"
#include "TransferRun.h"
#include "WatchedRun.h"
#include "platform/Console.h"
#include "platform/StopRequests.h"

#ifndef ELEVE_VERSION
#define ELEVE_VERSION "0"
#endif

namespace eleve {

namespace {

enum ExitCode {
  kFinished = 0,
  kFailed = 1,
  kStartMessage = 2,
  kFindings = 3,
  kUsage = 64,
  kInterrupted = 130,
};

// A stopped run commits nothing: the table stays as it was, no record written.
int Interrupted(ConsoleView& view, const TransferRun& run) {
  view.FinishBar();
  platform::WriteText(stderr, "توقفت العملية بطلب من المستخدم\nwritten=0 classes=" +
                                std::to_string(run.ClassOrdinal()) + "\n");
  return kInterrupted;
}

// After a run: the report's short form on standard error, or with --json the
// whole report on standard output.
void PrintRunReport(const CommandLine& line, const LevelReport& report) {
  if (line.json) platform::WriteText(stdout, ReportJson(report));
  else platform::WriteText(stderr, ShortReportText(report));
}

int Transfer(const CommandLine& line, const std::atomic<bool>& stopRequested) {
  ConsoleView view(line, stopRequested, stderr, platform::IsTerminal(stderr));
  TransferRun run(view);
  WatchedRun watched(run, !line.check);
  try {
    watched.Run();
  } catch (const RunInterrupted&) {
    return Interrupted(view, run);
  } catch (const std::exception& failure) {
    view.FinishBar();
    platform::WriteText(stderr, GeneralErrorText(FailureMessage(std::current_exception())) + "\n");
    if (!line.check) PrintRunReport(line, watched.Report());
    return kFailed;
  }
  view.FinishBar();
  if (run.SourceEngineLeftWaiting()) {
    // The engine's shutdown would wait for the lock its attach still waits
    // on: the command ends here, its output flushed, nothing else to close.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(kStartMessage);
  }
  if (view.MessageShown()) return kStartMessage;
  if (stopRequested.load()) return Interrupted(view, run);
  if (line.check) {
    const LevelReport report = watched.Report();
    platform::WriteText(stdout, line.json ? ReportJson(report) : ReportText(report));
    // Columns holding values the run does not write are shown, not faults.
    return report.Clean() ? kFinished : kFindings;
  }
  if (!line.json) {
    platform::WriteText(stdout, "written=" + std::to_string(run.RecordsPosted()) +
                                    " classes=" + std::to_string(run.ClassOrdinal()) + "\n");
  }
  PrintRunReport(line, watched.Report());
  return kFinished;
}

// --restore-previous: the table and its previous generation exchanged.
int RestorePrevious(const CommandLine& line, const std::atomic<bool>& stopRequested) {
  ConsoleView view(line, stopRequested, stderr, platform::IsTerminal(stderr));
  TransferRun run(view);
  const std::string previous = PreviousGenerationPath(line.target);
  switch (run.RestorePrevious()) {
    case TransferRun::Restore::Restored:
      platform::WriteText(stdout, "أُرجع الجدول السابق إلى " + line.target + "؛ والجدول الذي كان مكانه محفوظ الآن في " +
                                      previous + " (إعادة الأمر نفسه تُرجعه)\n");
      return kFinished;
    case TransferRun::Restore::NoPrevious:
      platform::WriteText(stderr, "لا يوجد جدول سابق لإرجاعه: لم يحفظ أي نقل نسخة من " + line.target + " في " + previous +
                                      "\nلم يتغير شيء\n");
      return kStartMessage;
    case TransferRun::Restore::Refused:
      break;
  }
  platform::WriteText(stderr, "لم يُرجع الجدول السابق: الجدول " + line.target +
                                  " مستعمل من برنامج آخر أو لا يمكن الكتابة فيه؛ لم يتغير شيء\n");
  return kStartMessage;
}

}  // namespace

int Main(int argc, char** argv) {
  // First of all, before the database engine can start a thread of its own.
  platform::StopRequests stopRequests;
  std::setlocale(LC_ALL, "");
  std::vector<std::string> arguments = platform::Utf8Arguments(argc, argv);
  std::string error;
  const std::optional<CommandLine> line = ParseCommandLine(arguments, error);
  if (!line) {
    platform::WriteText(stderr, error + "\n\n" + UsageText());
    return kUsage;
  }
  if (line->help) {
    platform::WriteText(stdout, UsageText());
    return kFinished;
  }
  if (line->version) {
    std::printf("eleve-transfer-cli %s\n", ELEVE_VERSION);
    return kFinished;
  }
  if (line->restorePrevious) return RestorePrevious(*line, stopRequests.Requested());
  return Transfer(*line, stopRequests.Requested());
}

}  // namespace eleve

int main(int argc, char** argv) { return eleve::Main(argc, argv); }
