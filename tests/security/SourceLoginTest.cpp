// The source connection's login against a real Firebird server started for
// the test: which failures are a refused login, the login given to the
// connection before the environment's, and the start request asking the
// view for another login each time the server refuses one.

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/DataError.h"
#include "RunTestSupport.h"
#include "ServerSuite.h"
#include "SourceTestData.h"
#include "source/FirebirdClient.h"
#include "TempDir.h"

namespace eleve {

namespace {

// Tries good, bad and absent logins, judging the outcome by exception type, by events recorded in
// a view and by the target file. The fixture writes a small school database by file path, then
// reaches it through the server's address. ISC_USER and ISC_PASSWORD belong to the whole process,
// so they are cleared around each test. The first tests call the connection and EnvironmentLogin
// directly; the last runs whole transfers on a view with scripted answers and compares the order
// of its login events. The three students written here are the three rows a finished transfer must
// leave.
void WriteSchool(const std::string& path) {
  SourceFixture source(path);
  source.AddLevel({"رياضيات"});
  source.AddClass(1, 20, "4م1", {"رياضيات"});
  for (int id = 1; id <= 3; ++id) source.AddStudent(PlainStudent(id, id, 20));
}

class SourceLoginTest : public ServerSuite {
 protected:
  void SetUp() override {
    ServerSuite::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so without this test the
    // lines below would go on with no server.
    if (HasFatalFailure()) return;
    unsetenv("ISC_USER");
    unsetenv("ISC_PASSWORD");
    WriteSchool(school);
    address = server_->Address(school);
  }
  void TearDown() override {
    unsetenv("ISC_USER");
    unsetenv("ISC_PASSWORD");
  }

  TempDir dir;
  // The paths are built from dir, which must therefore stay declared above them; address waits for
  // SetUp because it needs the server.
  std::string school = dir.File("data.ib");
  std::string target = dir.File("ELEVE.DB");
  std::string address;
};

TEST_F(SourceLoginTest, OnlyAnUnknownUserOrAWrongOrMissingPasswordIsARefusedLogin) {
  struct Case {
    const char* what;
    std::string path;
    std::optional<SourceLogin> login;
    // The two flags give three outcomes: true/false opens, false/true throws LoginRefused, and
    // false/false, the missing file, throws another DataError.
    bool opens;
    bool refusedLogin;
  };
  // Holds only six characters of the real password, so finding the whole of it in an error text
  // means it leaked from the login.
  const std::string wrong = "Pw-wrong-" + password_.substr(3, 6);
  const Case cases[] = {
      {"right password", address, SourceLogin("SYSDBA", password_), true, false},
      {"user name in small letters", address, SourceLogin("sysdba", password_), true, false},
      {"wrong password", address, SourceLogin("SYSDBA", wrong), false, true},
      {"empty password", address, SourceLogin("SYSDBA", ""), false, true},
      {"no login at all (environment unset)", address, std::nullopt, false, true},
      {"unknown user", address, SourceLogin("NOBODY", password_), false, true},
      {"no such file on the server, right password", server_->Address(dir.File("none.ib")),
       SourceLogin("SYSDBA", password_), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SourceDatabase db;
    db.SetDBName(c.path);
    db.SetLogin(c.login);
    try {
      db.Open();
      EXPECT_TRUE(c.opens);
      EXPECT_TRUE(db.Connected());
    } catch (const LoginRefused& e) {
      EXPECT_TRUE(c.refusedLogin) << e.what();
      EXPECT_EQ(std::string(e.what()).find(password_), std::string::npos);
    } catch (const DataError& e) {
      EXPECT_FALSE(c.opens) << e.what();
      EXPECT_FALSE(c.refusedLogin) << "not taken for a refused login: " << e.what();
    }
  }
}

TEST_F(SourceLoginTest, TheConnectionsOwnLoginComesBeforeTheEnvironments) {
  setenv("ISC_USER", "SYSDBA", 1);
  setenv("ISC_PASSWORD", "Pw-not-this-one", 1);
  SourceDatabase db;
  db.SetDBName(address);
  // With no login of its own the connection takes the environment's wrong password; the refusal
  // proves that the variables are read. They stay set, so the later Open succeeds only if SetLogin
  // outranks them.
  EXPECT_THROW(db.Open(), LoginRefused);
  db.SetLogin(SourceLogin("SYSDBA", password_));
  db.Open();
  EXPECT_TRUE(db.Connected());
  EXPECT_THROW(db.SetLogin(std::nullopt), DataError) << "changed while connected";
}

TEST_F(SourceLoginTest, TheEnvironmentsLoginIsTakenWhenItsPasswordIsSet) {
  setenv("ISC_USER", "NOBODY", 1);
  // A user name alone gives no login: SetUp has cleared ISC_PASSWORD, and the password decides
  // whether there is one.
  EXPECT_EQ(EnvironmentLogin(), std::nullopt);
  setenv("ISC_PASSWORD", "", 1);
  // An ASSERT, since the next lines dereference the optional.
  ASSERT_TRUE(EnvironmentLogin().has_value()) << "an empty password set is a password";
  EXPECT_EQ(EnvironmentLogin()->user, "NOBODY");
  unsetenv("ISC_USER");
  setenv("ISC_PASSWORD", "x", 1);
  EXPECT_EQ(EnvironmentLogin()->user, "SYSDBA");
  EXPECT_EQ(EnvironmentLogin()->password, "x");
}

// A view that answers the login questions from a list and records them.
class LoginView : public RecordingView {
 public:
  std::optional<SourceLogin> remembered;
  std::deque<std::optional<SourceLogin>> answers;  // each a login typed, or none: cancel

  std::optional<SourceLogin> RememberedSourceLogin() override {
    events.push_back("login:remembered?");
    return remembered;
  }
  std::optional<SourceLogin> AskSourceLogin(const std::string& userName, bool again) override {
    events.push_back("login:ask " + userName + (again ? " again" : ""));
    // A run that asks more often than its case lists gets a cancel, so it is not fed answers for
    // ever, and the surplus event fails the comparison.
    if (answers.empty()) return std::nullopt;
    std::optional<SourceLogin> answer = answers.front();
    answers.pop_front();
    return answer;
  }
  // Records a marker instead of the password, so the events can be searched for a leak. The marker
  // means only that the password equals accepted; a remembered one gets it too.
  void SourceLoginAccepted(const SourceLogin& login) override {
    events.push_back("login:accepted " + login.user + (login.password == accepted ? " (the typed one)" : ""));
  }
  void ForgetSourceLogin() override { events.push_back("login:forget"); }
  void SourceLoginRefused() override { events.push_back("login:refused"); }

  std::string accepted;  // the password that should be accepted
};

TEST_F(SourceLoginTest, TheStartRequestAsksForALoginEachTimeTheServerRefusesOne) {
  const std::string wrong = "Pw-wrong-" + password_.substr(3, 6);
  const SourceLogin right("SYSDBA", password_);
  struct Case {
    const char* what;
    std::optional<SourceLogin> environment;
    std::optional<SourceLogin> remembered;
    std::vector<std::optional<SourceLogin>> answers;
    std::vector<std::string> loginEvents;
    bool runs;
  };
  // "again" follows only a refused typed login: a wrong remembered one is forgotten and the first
  // question comes without it. An environment login skips the remembered one altogether, and its
  // user name is offered if it is refused.
  const Case cases[] = {
      {"nothing given, the right password typed", std::nullopt, std::nullopt, {right},
       {"login:remembered?", "login:ask SYSDBA", "login:accepted SYSDBA (the typed one)"}, true},
      {"a wrong password typed, then cancel", std::nullopt, std::nullopt, {SourceLogin("SYSDBA", wrong), std::nullopt},
       {"login:remembered?", "login:ask SYSDBA", "login:ask SYSDBA again", "login:refused"}, false},
      {"a wrong one, then the right one", std::nullopt, std::nullopt, {SourceLogin("SYSDBA", wrong), right},
       {"login:remembered?", "login:ask SYSDBA", "login:ask SYSDBA again", "login:accepted SYSDBA (the typed one)"},
       true},
      {"cancel at once", std::nullopt, std::nullopt, {std::nullopt},
       {"login:remembered?", "login:ask SYSDBA", "login:refused"}, false},
      {"the remembered password accepted", std::nullopt, right, {},
       {"login:remembered?", "login:accepted SYSDBA (the typed one)"}, true},
      {"the remembered password refused: forgotten, then asked", std::nullopt, SourceLogin("SYSDBA", wrong), {right},
       {"login:remembered?", "login:forget", "login:ask SYSDBA", "login:accepted SYSDBA (the typed one)"}, true},
      {"the environment's password comes first and is not remembered", right, SourceLogin("SYSDBA", wrong), {},
       {}, true},
      {"the environment's wrong password: asked, with its user name", SourceLogin("OTHER", wrong), std::nullopt,
       {right}, {"login:ask OTHER", "login:accepted SYSDBA (the typed one)"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp clears the variables once per test, not per case, so one case's login would otherwise
    // reach the next.
    unsetenv("ISC_USER");
    unsetenv("ISC_PASSWORD");
    if (c.environment) {
      setenv("ISC_USER", c.environment->user.c_str(), 1);
      setenv("ISC_PASSWORD", c.environment->password.c_str(), 1);
    }
    // An earlier case may have filled the table; each starts from a new one, whose bytes are kept
    // to show that a cancelled run changed nothing.
    std::filesystem::remove(target);
    WriteStudentTable(target);
    const std::string before = FileBytes(target);
    LoginView view;
    view.sourcePath = address;
    view.targetPath = target;
    view.remembered = c.remembered;
    view.answers.assign(c.answers.begin(), c.answers.end());
    view.accepted = password_;
    {
      // The inner block destroys the run before the events and the target are examined.
      TransferRun run(view);
      run.Start();
    }
    EXPECT_EQ(view.Only("login:"), c.loginEvents);
    if (c.runs) {
      // front() is evaluated only when the check fails, hence never on an empty list.
      EXPECT_TRUE(view.Only("message:").empty()) << view.Only("message:").front();
      EXPECT_EQ(TargetRows(target).size(), 3u);
    } else {
      EXPECT_EQ(view.Only("message:"), std::vector<std::string>{kMessageD});
      EXPECT_TRUE(FileBytes(target) == before) << "the student table was changed";
    }
    // Searches all the events, messages included, not just the login ones.
    for (const std::string& e : view.events) EXPECT_EQ(e.find(password_), std::string::npos) << e;
  }
}

}  // namespace

}  // namespace eleve
