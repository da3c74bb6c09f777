#pragma once
// A trace session on a local Firebird server, run by the package's trace tool
// (fbtracemgr): every attachment, transaction and statement the server sees,
// split into events, so a test can tell what a process asked of a database.

#include <sys/types.h>

#include <string>
#include <vector>

#include "LocalFirebirdServer.h"

namespace eleve {

// One event of the trace: its name (PREPARE_STATEMENT, START_TRANSACTION...),
// the process that caused it ("<program>:<pid>") and its statement text if any.
struct TraceEvent {
  std::string name;
  std::string process;
  std::string detail;     // the lines after the heading, joined
  std::string statement;  // the statement text, trailing blanks removed
};

class ServerTrace {
 public:
  // Starts the session (login from the password given, passed in the tool's
  // environment) and returns once the server has started tracing.
  ServerTrace(const LocalFirebirdServer& server, const std::string& password, const std::string& folder);
  ~ServerTrace();  // stops the session
  ServerTrace(const ServerTrace&) = delete;
  ServerTrace& operator=(const ServerTrace&) = delete;

  // Waits until an event `name` of process `pid` has been logged (or a few
  // seconds), stops the session and returns the events of that process.
  std::vector<TraceEvent> EventsOf(pid_t pid, const std::string& lastEventName);

  // All the tool wrote, for a failure's message.
  std::string Text() const;

 private:
  void Stop() noexcept;

  std::string outputPath_;
  pid_t pid_ = -1;
};

// The events of a trace text (exposed for its own test).
std::vector<TraceEvent> ParseTrace(const std::string& text);

}  // namespace eleve
