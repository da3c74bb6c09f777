#pragma once
// The headless command's face of the run: messages and status texts on
// standard error (a progress bar when it is a terminal), and an interruption
// raised at the run's pending-event points once a stop signal has arrived.

#include <atomic>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "CommandLine.h"
#include "RunView.h"

namespace eleve {

// Raised by ProcessPendingEvents when the user asked to stop; the run calls it
// only between records, so the record being filled is posted or dropped first.
class RunInterrupted : public std::runtime_error {
 public:
  RunInterrupted() : std::runtime_error("interrupted") {}
};

class ConsoleView : public RunView {
 public:
  // stopRequested is set when a stop signal has come; out is where everything
  // goes. clearsLineEnd: the terminal understands the escape that clears to
  // the line's end (a Windows 7 console does not: the bar line is then padded
  // with blanks over what the last drawing left).
  ConsoleView(const CommandLine& line, const std::atomic<bool>& stopRequested,
              std::FILE* out, bool drawBar, bool clearsLineEnd = true);

  std::string GetTargetPath() override { return line_.target; }
  std::string GetSourcePath() override { return line_.source; }
  std::string GetSchoolCode() override { return line_.schoolCode; }
  void ShowMessage(const std::string& Title, const std::string& FotmTitle,
                   const std::string& Info) override;
  void FocusTargetPath() override {}
  void FocusSourcePath() override {}
  void SetStatusText(const std::string& text) override;
  void SetProgressMax(int maximum) override;
  void SetProgressPosition(int position) override;
  void StepProgress() override;
  void SetStartEnabled(bool) override {}
  void ProcessPendingEvents() override;
  bool StopRequested() override { return stopRequested_.load(); }
  // A status line while a backup is restored; on a terminal, a bar that moves
  // with each line the restore reports.
  void SourceRestoring(int linesReported) override;
  // Adds the line that names an on-disk structure the engine cannot open.
  void SourceNotOpened() override;
  void ClientLibraryMissing(const std::string& tried) override;
  void SourceEngineBlocked(const std::string& lockFolder) override;
  void SourceHeldElsewhere() override;
  void TargetFolderNotWritable(const std::string& folder) override;
  void TargetHeldElsewhere(const std::string& file, const std::string& why) override;
  // When standard input is a terminal, asks once for the password there,
  // without echo; otherwise none. Nothing typed is ever remembered.
  std::optional<SourceLogin> AskSourceLogin(const std::string& userName, bool again) override;
  // Adds the line that says where the user name and password come from.
  void SourceLoginRefused() override;

  bool MessageShown() const { return messageShown_; }
  // Ends a bar line that is still open, so what follows starts on its own line.
  void FinishBar();

 private:
  void DrawBar();
  // Draws text over the bar line, from its start, clearing what is left.
  void DrawLine(const std::string& text);

  const CommandLine& line_;
  const std::atomic<bool>& stopRequested_;
  void Write(const std::string& text);  // UTF-8, flushed at once

  std::FILE* out_;
  bool drawBar_;
  bool clearsLineEnd_;
  size_t lineLength_ = 0;  // characters of the bar line last drawn
  bool barOpen_ = false;
  bool messageShown_ = false;
  int maximum_ = 0;
  int stepped_ = 0;  // students written since the maximum was set
  std::string status_;
};

}  // namespace eleve
