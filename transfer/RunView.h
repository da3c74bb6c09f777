#pragma once
// What the transfer run needs of the window: read the three boxes, show a
// message, move the focus, report progress and let waiting events be handled.
// The window program and the headless command each implement it.

#include <optional>
#include <string>

#include "source/SourceLogin.h"

namespace eleve {

class RunView {
 public:
  virtual ~RunView() = default;

  virtual std::string GetTargetPath() = 0;
  virtual std::string GetSourcePath() = 0;
  virtual std::string GetSchoolCode() = 0;
  // Shows the message dialog modally and returns once it has been closed.
  virtual void ShowMessage(const std::string& Title, const std::string& FotmTitle,
                           const std::string& Info) = 0;
  virtual void FocusTargetPath() = 0;
  virtual void FocusSourcePath() = 0;
  virtual void SetStatusText(const std::string& text) = 0;
  virtual void SetProgressMax(int maximum) = 0;
  virtual void SetProgressPosition(int position) = 0;
  virtual void StepProgress() = 0;
  virtual void SetStartEnabled(bool enabled) = 0;
  // Handles every waiting event and returns without waiting for a new one.
  virtual void ProcessPendingEvents() = 0;
  // True when the user asked to stop before the run began (the headless
  // command's Ctrl-C): the start request then ends before the target is
  // emptied. A window never asks this way.
  virtual bool StopRequested() { return false; }
  // Told while a backup given as the source is restored before it is read:
  // with 0 when the restore begins, then with the number of lines the
  // restore has reported so far. The headless command shows it; the window
  // keeps its texts as they are.
  virtual void SourceRestoring(int /*linesReported*/) {}
  // Told right after message D, when the source could not be opened. The
  // headless command adds what it can tell of the file; the window nothing.
  virtual void SourceNotOpened() {}
  // Told instead, right after message D, when the database engine waited
  // too long for its lock files in lockFolder. The headless command says what
  // blocks and how to clear it; the window nothing.
  virtual void SourceEngineBlocked(const std::string& /*lockFolder*/) {}
  // Told instead, right after message D, when another program (another run,
  // the pedagogy program's server) has the database open. The headless
  // command says so; the window nothing.
  virtual void SourceHeldElsewhere() {}
  // Told instead, right after message D, when no database client library
  // loads: tried names each place looked in and what the system said. The
  // headless command names them; the window nothing.
  virtual void ClientLibraryMissing(const std::string& /*tried*/) {}
  // The source's login, after the environment's (ISC_PASSWORD unset): the
  // password remembered on this computer for this user, or none.
  virtual std::optional<SourceLogin> RememberedSourceLogin() { return std::nullopt; }
  // Asked when the server refused the login: the login to try next, or none
  // to give up (message D follows). userName is the name last tried; again
  // says that a login given this way was refused already.
  virtual std::optional<SourceLogin> AskSourceLogin(const std::string& /*userName*/, bool /*again*/) {
    return std::nullopt;
  }
  // Told once the server accepted a login that RememberedSourceLogin or
  // AskSourceLogin gave: the window remembers it when asked to.
  virtual void SourceLoginAccepted(const SourceLogin& /*login*/) {}
  // Told when the server refused the login RememberedSourceLogin gave.
  virtual void ForgetSourceLogin() {}
  // Told right after message D when the server refused the login and no
  // other was given. The headless command says where the login comes from.
  virtual void SourceLoginRefused() {}
  // Told right after message C when the target's folder takes no new file
  // (the run writes its new table beside the old one). The headless
  // command names the folder; the window nothing.
  virtual void TargetFolderNotWritable(const std::string& /*folder*/) {}
  // Told right after message C when another program has a file of the
  // table's family open (file), so that the table can be neither emptied
  // nor replaced; why is the system's reason. The headless command names
  // the file; the window nothing.
  virtual void TargetHeldElsewhere(const std::string& /*file*/, const std::string& /*why*/) {}
};

}  // namespace eleve
