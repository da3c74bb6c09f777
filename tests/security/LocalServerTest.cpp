// The pedagogy store and the command against a real Firebird server started
// for the test on 127.0.0.1: logins with the right and wrong passwords, and a
// trace of everything a whole run asks of the database.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <signal.h>
#include <set>
#include <string>
#include <vector>

#include "CommandChild.h"
#include "common/DataError.h"
#include "LocalFirebirdServer.h"
#include "ServerSuite.h"
#include "RunTestSupport.h"
#include "SampleSource.h"
#include "ServerTrace.h"
#include "SourceSnapshot.h"
#include "source/SourceStatements.h"
#include "SourceTestData.h"
#include "TempDir.h"

namespace eleve {

namespace {

// A small school: two classes, three students with trimester rows.
void WriteSchool(const std::string& path) {
  SourceFixture source(path);
  source.AddLevel({"رياضيات"});
  source.AddClass(1, 20, "4م1", {"رياضيات"});
  source.AddClass(2, 21, "4م2", {"رياضيات"});
  // Students 1 and 2 carry 20, the second number of the first class, and student 3 carries 21. The
  // tests below depend on this split of three students over two classes.
  for (int id = 1; id <= 3; ++id) {
    source.AddStudent(PlainStudent(id, id, id <= 2 ? 20 : 21));
    source.AddTrimester(id, 1, 10 + id, 11, 12);
  }
}

// Turns a recorded message into what the command prints: message:a|b becomes a and b on two lines,
// each ended by a newline. The prefix is cut by length without a check, so the text has to begin
// with it.
std::string MessageLines(const std::string& recorded) {
  std::string lines = recorded.substr(std::string("message:").size());
  for (char& c : lines) {
    if (c == '|') c = '\n';
  }
  return lines + "\n";
}

// Adds a fresh school and target path for each test to the server the suite shares. Tests in this
// process log in with LogIn, while runs of the command receive their login through
// RunThroughServer.
class LocalServer : public ServerSuite {
 protected:
  void SetUp() override {
    ServerSuite::SetUp();
    // A failed ASSERT in the base SetUp leaves only that function. Without this check the code
    // below would use a server_ that is null.
    if (HasFatalFailure()) return;
    WriteSchool(school);
    address = server_->Address(school);
  }
  // LogIn changes the environment of the whole test process, so the login is removed even after a
  // failed test and cannot leak into the next one.
  void TearDown() override {
    unsetenv("ISC_USER");
    unsetenv("ISC_PASSWORD");
  }

  static void LogIn(const std::string& user, const std::string& password) {
    setenv("ISC_USER", user.c_str(), 1);
    setenv("ISC_PASSWORD", password.c_str(), 1);
  }

  // The login travels in the child's environment and not among its arguments, which is what
  // ExpectNoPassword relies on when it searches the command lines.
  CommandOutcome RunThroughServer(const std::string& password,
                                  const std::function<void(const std::string&)>& onErrorLine = {}) {
    return RunCommandChild(ELEVE_CLI_PATH, {"--source", address, "--target", target, "--school-code", "12345"},
                           {{"LC_ALL", "C.UTF-8"}, {"ISC_USER", "SYSDBA"}, {"ISC_PASSWORD", password}},
                           work.Path(), onErrorLine);
  }

  // Looks for both the password used in the run and the suite's own, since a run with a wrong
  // password must not reveal the right one either.
  static void ExpectNoPassword(const CommandOutcome& run, const std::string& password) {
    for (const std::string& secret : {password, password_}) {
      EXPECT_EQ(run.out.find(secret), std::string::npos) << run.out;
      EXPECT_EQ(run.err.find(secret), std::string::npos) << run.err;
      // With no command lines recorded the loop below would pass without having checked a thing.
      EXPECT_FALSE(run.commandLines.empty());
      for (const std::string& line : run.commandLines) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
  }

  // dir has to be declared before school and target, whose initialisers call it; members are
  // initialised in order of declaration.
  TempDir dir;
  TempDir work;
  std::string school = dir.File("data.ib");
  std::string target = dir.File("ELEVE.DB");
  std::string address;
};

TEST_F(LocalServer, TheStoreReadsThroughTheServerWithTheRightPassword) {
  LogIn("SYSDBA", password_);
  PedagogySource source(address);
  source.OpenLikeTheStartRequest();
  source.fibQuery.ExecQuery();
  EXPECT_EQ(source.fibQuery.FieldByName("toteleve").AsInteger(), 3);
  source.fibQuery.Close();
  std::vector<std::string> names;
  for (source.TotC.First(); !source.TotC.Eof(); source.TotC.Next()) {
    // TOTE is closed and opened again for each row of TotC, so it is read anew for the current
    // class. The names therefore come class by class: two from the first, one from the second. If
    // each opening returned all the students, the list would hold six names.
    source.TOTE.Close();
    for (source.TOTE.Open(); !source.TOTE.Eof(); source.TOTE.Next()) {
      names.push_back(source.TOTE.FieldByName("nom").AsString());
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{"طالب1", "طالب2", "طالب3"}));
}

TEST_F(LocalServer, AWrongLoginFailsClearlyAndShowsNoPassword) {
  struct Case {
    const char* what;
    std::string user;
    std::string password;
  };
  // The wrong password takes six characters of the real one after its Pw- prefix but never
  // contains it whole, so the two searches below stay distinct. The unknown user comes with the
  // right password, which leaves the name as the only reason for refusal.
  const Case cases[] = {
      {"wrong password", "SYSDBA", "Pw-wrong-" + password_.substr(3, 6)},
      {"no password", "SYSDBA", ""},
      {"unknown user", "NOBODY", password_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogIn(c.user, c.password);
    PedagogySource source(address);
    try {
      source.OpenLikeTheStartRequest();
      ADD_FAILURE() << "opened with a wrong login";
    } catch (const DataError& e) {
      const std::string text = e.what();
      // All three cases expect the same server text, so the message does not tell whether the name
      // or the password was wrong.
      EXPECT_NE(text.find("Your user name and password are not defined"), std::string::npos) << text;
      EXPECT_NE(text.find(address), std::string::npos) << text;
      EXPECT_EQ(text.find(password_), std::string::npos) << text;
      // An empty string is found at position 0 of any text, so the search would fail for the case
      // without a password.
      if (!c.password.empty()) {
        EXPECT_EQ(text.find(c.password), std::string::npos) << text;
      }
    }
    EXPECT_FALSE(source.db.Connected());
  }
}

TEST_F(LocalServer, TheCommandRunsThroughTheServerAndAWrongPasswordGivesMessageD) {
  {
    SCOPED_TRACE("right password");
    WriteStudentTable(target);
    const CommandOutcome run = RunThroughServer(password_);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "written=3 classes=2\n");
    EXPECT_EQ(TargetRows(target).size(), 3u);
    ExpectNoPassword(run, password_);
  }
  {
    SCOPED_TRACE("wrong password");
    // The first run filled this table; the second starts from a new one, whose bytes are then
    // recorded to show that a refused login leaves it untouched.
    std::filesystem::remove(target);
    WriteStudentTable(target);
    const std::string before = FileBytes(target);
    const std::string wrong = "Pw-wrong-" + password_.substr(3, 8);
    const CommandOutcome run = RunThroughServer(wrong);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    // Standard input is no terminal here: no password is asked for.
    EXPECT_EQ(run.err, MessageLines(kMessageD) +
                           "اسم المستخدم وكلمة المرور لقاعدة المعطيات يؤخذان من متغيري البيئة ISC_USER و "
                           "ISC_PASSWORD\n");
    EXPECT_EQ(run.out, "");
    // Comparing inside EXPECT_TRUE keeps a failure from printing the whole binary table.
    EXPECT_TRUE(FileBytes(target) == before) << "the student table was changed";
    ExpectNoPassword(run, wrong);
  }
}

// A statement text as the client sends it: named parameters become '?'.
std::string AsSent(std::string sql) {
  // Each name is replaced once, at its first place, and a text without it stays as it is. Trailing
  // blanks and newlines are cut because ParseTrace trims the statements these texts are compared
  // with.
  for (const char* name : {":INDC", ":ID"}) {
    const auto at = sql.find(name);
    if (at != std::string::npos) sql.replace(at, std::string(name).size(), "?");
  }
  while (!sql.empty() && (sql.back() == ' ' || sql.back() == '\n')) sql.pop_back();
  return sql;
}

TEST_F(LocalServer, ARunPreparesOnlyItsFiveSelectsAndNeverCommits) {
  LogIn("SYSDBA", password_);
  const auto before = ReadSourceTables(address);
  WriteStudentTable(target);

  // The session must be running before the command starts, or its attach and first statements
  // would be missed. The reads above are finished by then, and EventsOf filters by the command's
  // pid as well.
  ServerTrace trace(*server_, password_, dir.Path());
  const CommandOutcome run = RunThroughServer(password_);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Waits for the detach, which is the run's last event here, and then ends the trace, so the list
  // covers the whole connection.
  const std::vector<TraceEvent> events = trace.EventsOf(run.pid, "DETACH_DATABASE");
  ASSERT_FALSE(events.empty()) << trace.Text();
  // What the server saw of the login: the user name, never the password.
  EXPECT_EQ(trace.Text().find(password_), std::string::npos);

  const std::set<std::string> five = {AsSent(source_statements::kTotb), AsSent(source_statements::kTotc),
                                      AsSent(source_statements::kTote), AsSent(source_statements::kTotn),
                                      AsSent(source_statements::kCount)};
  // No commit event is in this list, so a single commit by the run fails the loop below.
  const std::set<std::string> allowed = {"ATTACH_DATABASE",    "DETACH_DATABASE",   "START_TRANSACTION",
                                         "ROLLBACK_TRANSACTION", "PREPARE_STATEMENT", "EXECUTE_STATEMENT_START"};
  std::set<std::string> prepared;
  std::map<std::string, int> seen;
  for (const TraceEvent& e : events) {
    ++seen[e.name];
    EXPECT_TRUE(allowed.count(e.name)) << e.name << "\n" << e.detail << e.statement;
    if (e.name == "PREPARE_STATEMENT") prepared.insert(e.statement);
    if (e.name == "EXECUTE_STATEMENT_START") {
      EXPECT_TRUE(five.count(e.statement)) << e.statement;
    }
    if (e.name == "START_TRANSACTION") {
      EXPECT_NE(e.detail.find("READ_COMMITTED | REC_VERSION | NOWAIT | READ_WRITE"), std::string::npos) << e.detail;
    }
  }
  // Equal sets mean that each of the five was prepared and nothing else was; how often each was
  // prepared is not checked.
  EXPECT_EQ(prepared, five);
  // Looking up a name that never occurred yields 0, so a missing event fails these checks just as
  // a repeated one does.
  EXPECT_EQ(seen["ATTACH_DATABASE"], 1);
  EXPECT_EQ(seen["START_TRANSACTION"], 1);
  EXPECT_EQ(seen["ROLLBACK_TRANSACTION"], 1);
  EXPECT_EQ(seen["DETACH_DATABASE"], 1);
  // One count, one level row, the classes, the students of each class and
  // the trimester rows of each student: every one a select of the five.
  EXPECT_GE(seen["EXECUTE_STATEMENT_START"], 5);

  EXPECT_TRUE(ReadSourceTables(address) == before) << "the source's rows changed";
}

// The server going away in the middle of a run ends it like any failure of
// the run: exit code 1 and the failure's text (without the password), the
// records posted before it kept in a table that is still whole.
TEST_F(LocalServer, AServerThatGoesAwayMidRunEndsTheRunWithItsRecordsKept) {
  // This test kills its server, so it starts one of its own and leaves the shared one to the other
  // tests.
  const std::string password = RandomPassword();
  auto doomed = std::make_unique<LocalFirebirdServer>(password);
  SampleSourceOptions options;
  options.students = 1200;
  options.classes = 6;
  const SampleSourceSummary summary = WriteSampleSource(dir.File("big.ib"), options);
  // RunThroughServer reads address, so from here on the command goes to the doomed server.
  address = doomed->Address(dir.File("big.ib"));
  WriteStudentTable(target);

  int classesBegun = 0;
  const CommandOutcome run = RunThroughServer(password, [&](const std::string& line) {
    // The counter rises only on class status lines, and the server is killed as the second one
    // arrives. A third class would raise it to 3, so the ASSERT after the run also proves that
    // none was begun.
    if (line.rfind(kClassStatus, 0) == 0 && ++classesBegun == 2) kill(doomed->Pid(), SIGKILL);
  });
  ASSERT_EQ(classesBegun, 2) << run.err;
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_EQ(run.out, "");
  // The search starts before the final newline, so it finds the one that ends the line before. For
  // a, newline, bc., newline (6 characters) it starts at 4, finds 1 and yields bc. with its
  // newline. With a single line nothing is found, and npos + 1 wraps to 0, which takes the whole
  // text.
  const std::string lastLine = run.err.substr(run.err.rfind('\n', run.err.size() - 2) + 1);
  EXPECT_NE(lastLine.rfind(kClassStatus, 0), 0u) << "no failure text: " << run.err;
  EXPECT_EQ(lastLine.substr(lastLine.size() - 2), ".\n") << lastLine;
  ExpectNoPassword(run, password);

  // Every record of the first class at least, in order, complete; fewer than all.
  const std::vector<ParadoxRow> rows = TargetRows(target);
  // Asks for half of an average class: 1200 students in 6 classes give at least 100 rows.
  EXPECT_GE(rows.size(), static_cast<size_t>(summary.students / summary.classes / 2));
  EXPECT_LT(rows.size(), static_cast<size_t>(summary.students));
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string ordinal = std::to_string(i + 1);
    // Row 0 expects 123450001 and row 99 expects 123450100: the school code, then the position
    // padded to four digits. A gap or a swapped record shows up as a mismatch. The min keeps the
    // unsigned subtraction from wrapping for longer ordinals.
    EXPECT_EQ(rows[i].Text("CODE_E").value_or(""), "12345" + std::string(4 - std::min<size_t>(4, ordinal.size()), '0') + ordinal);
    EXPECT_TRUE(rows[i].Text("NA7").has_value());
  }
}

}  // namespace

}  // namespace eleve
