/*
 * Records what a Firebird server does by running fbtracemgr as a child that writes to a file, and
 * turns that text into events. The constructor returns only once the tool has reported its
 * session, so work started afterwards is traced. EventsOf polls the growing file until a named
 * event of one client process appears, stops the tool and parses the final text. It thereby ends
 * the session, so one trace serves one such query. The output file is the only channel between the
 * tool and this code.
 */
#include "ServerTrace.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "ChildEnd.h"
#include "ChildEnvironment.h"

namespace eleve {

namespace {

const char* const kTraceProgram = "/usr/bin/fbtracemgr";

// Connections, transactions, statements, procedures, triggers, context
// variables and raw requests of every database.
const char* const kTraceConfiguration =
    "database\n"
    "{\n"
    "  enabled = true\n"
    "  log_connections = true\n"
    "  log_transactions = true\n"
    "  log_statement_prepare = true\n"
    "  log_statement_start = true\n"
    "  log_procedure_start = true\n"
    "  log_trigger_start = true\n"
    "  log_context = true\n"
    "  log_blr_requests = true\n"
    "  log_errors = true\n"
    "  max_sql_length = 65000\n"
    "}\n";

// A missing file reads as empty text, which the constructor's polling needs: the child may not
// have created it yet.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string TrimEnd(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\t')) text.pop_back();
  return text;
}

}  // namespace

ServerTrace::ServerTrace(const LocalFirebirdServer& server, const std::string& password, const std::string& folder)
    : outputPath_(folder + "/trace.out") {
  if (access(kTraceProgram, X_OK) != 0) throw std::runtime_error("fbtracemgr is missing (firebird3.0-server)");
  const std::string configPath = folder + "/trace.conf";
  std::ofstream(configPath) << kTraceConfiguration;

  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    // Any login inherited from the caller is dropped, so the two entries added below are the only
    // ISC_ settings the tool sees.
    if (text.rfind("ISC_", 0) != 0) env.push_back(text);
  }
  env.push_back("ISC_USER=SYSDBA");
  // This must remain the last entry, because the wipe after the fork clears env.back(). The
  // password goes through the environment since command lines can be listed by other processes.
  env.push_back("ISC_PASSWORD=" + password);
  std::vector<std::string> args = {kTraceProgram, "-se", server.ServiceAddress(), "-start", "-config", configPath};
  std::vector<char*> envp = ExecPointers(env);
  std::vector<char*> argv = ExecPointers(args);

  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);
    // Truncating matters: a session line left by an earlier trace in the same folder would make
    // the constructor return too early.
    const int out = open(outputPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0) {
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
    }
    execve(kTraceProgram, argv.data(), envp.data());
    _exit(127);
  }
  // The child has its own copy of this memory after the fork, so clearing it here does not disturb
  // the login it passes on.
  std::fill(env.back().begin(), env.back().end(), '\0');
  pid_ = child;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (Text().find("Trace session ID") != std::string::npos) return;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The destructor does not run for a constructor that throws, so the tool has to be stopped here.
  Stop();
  throw std::runtime_error("the trace session did not start: " + Text());
}

ServerTrace::~ServerTrace() { Stop(); }

std::string ServerTrace::Text() const { return ReadFile(outputPath_); }

// The tool ends its session on an interrupt, as on Ctrl-C.
void ServerTrace::Stop() noexcept { EndChild(pid_, SIGINT); }

std::vector<TraceEvent> ServerTrace::EventsOf(pid_t pid, const std::string& lastEventName) {
  // The colon is part of the match, so pid 123 fits a process ending in :123 but not one ending in
  // :4123.
  const std::string suffix = ":" + std::to_string(pid);
  auto ofProcess = [&](const std::vector<TraceEvent>& all) {
    std::vector<TraceEvent> mine;
    for (const TraceEvent& e : all) {
      if (e.process.size() > suffix.size() &&
          e.process.compare(e.process.size() - suffix.size(), suffix.size(), suffix) == 0) {
        mine.push_back(e);
      }
    }
    return mine;
  };
  // The server writes its trace in batches; on a busy machine they come late.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Running out of time is no error: the events found so far are returned, and the caller has to
  // check that they suffice.
  while (std::chrono::steady_clock::now() < deadline) {
    bool seen = false;
    for (const TraceEvent& e : ofProcess(ParseTrace(Text()))) seen = seen || e.name == lastEventName;
    if (seen) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Stopping first and then reading again picks up whatever was written after the last poll.
  Stop();
  return ofProcess(ParseTrace(Text()));
}

// Reads line by line with one piece of state: whether the current line belongs to a statement's
// text. A heading starts a new event in either state, a dashed line opens the statement, and a
// timing, parameter or record count line closes it.
std::vector<TraceEvent> ParseTrace(const std::string& text) {
  // An event begins with "<timestamp> (<server pid>:<thread>) <EVENT NAME>".
  static const std::regex heading(R"(^\d{4}-\d\d-\d\dT[0-9:.]+ \([0-9]+:[0-9a-fx]+\) (.+)$)");
  static const std::regex process(R"(^\t(/[^\t]*:[0-9]+)$)");
  static const std::regex statementEnd(R"(^(\s+\d+ ms.*|param\d+ = .*|\d+ records? fetched.*)$)");
  std::vector<TraceEvent> events;
  std::istringstream lines(text);
  std::string line;
  bool inStatement = false;
  while (std::getline(lines, line)) {
    std::smatch m;
    if (std::regex_match(line, m, heading)) {
      // The text is trimmed only when the next event begins, as only then is it complete; the last
      // event gets the same treatment after the loop.
      if (!events.empty()) events.back().statement = TrimEnd(events.back().statement);
      events.push_back(TraceEvent{m[1].str(), {}, {}, {}});
      inStatement = false;
      continue;
    }
    // Lines before the first heading, such as the session's own notice, belong to no event and are
    // skipped.
    if (events.empty()) continue;
    TraceEvent& e = events.back();
    if (inStatement) {
      // The closing line itself is dropped; lines after it go to the event's detail.
      if (std::regex_match(line, statementEnd)) {
        inStatement = false;
      } else {
        e.statement += line + "\n";
      }
      continue;
    }
    if (line.rfind("-------------------------------------", 0) == 0) {
      inStatement = true;
      continue;
    }
    // Only the first matching line names the process, and it is kept in the detail too.
    if (e.process.empty() && std::regex_match(line, m, process)) e.process = m[1].str();
    e.detail += line + "\n";
  }
  if (!events.empty()) events.back().statement = TrimEnd(events.back().statement);
  return events;
}

}  // namespace eleve
