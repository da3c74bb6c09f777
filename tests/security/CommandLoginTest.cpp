// The headless command when the server refuses its login, against a real
// Firebird server started for the test: on a terminal it asks once for the
// password without showing it; on a pipe it gives message D and says where
// the user name and password come from.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "RunTestSupport.h"
#include "ServerSuite.h"
#include "SourceTestData.h"
#include "TempDir.h"

namespace eleve {

namespace {

const std::string kPrompt = "رفض الخادم الدخول. أدخل كلمة مرور قاعدة المعطيات للمستخدم SYSDBA: ";
const std::string kLoginLine =
    "اسم المستخدم وكلمة المرور لقاعدة المعطيات يؤخذان من متغيري البيئة ISC_USER و ISC_PASSWORD\n";

struct Outcome {
  int exitCode = -1;
  std::string output;  // everything the command wrote, in order
};

// Starts the command with ISC_PASSWORD unset and `prepare` run in the child
// before exec to set up its standard streams.
template <class Prepare>
pid_t StartCommand(const std::vector<std::string>& arguments, Prepare prepare) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  prepare();
  unsetenv("ISC_PASSWORD");
  setenv("ISC_USER", "SYSDBA", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  std::vector<char*> argv{const_cast<char*>(ELEVE_CLI_PATH)};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(ELEVE_CLI_PATH, argv.data());
  _exit(127);
}

int ExitCodeOf(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs the command on a pseudo-terminal of its own (standard input, output
// and error), typing `typed` once the prompt has appeared.
Outcome RunOnTerminal(const std::vector<std::string>& arguments, const std::string& typed) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return {};
  const std::string slaveName = ptsname(master);
  const pid_t pid = StartCommand(arguments, [&] {
    setsid();
    const int slave = open(slaveName.c_str(), O_RDWR);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    dup2(slave, STDERR_FILENO);
    close(master);
  });
  Outcome outcome;
  bool typedIn = false;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // EIO once the command has closed the terminal
    outcome.output.append(buffer, static_cast<size_t>(got));
    if (!typedIn && outcome.output.find(kPrompt) != std::string::npos) {
      const std::string line = typed + "\n";
      if (write(master, line.data(), line.size()) != static_cast<ssize_t>(line.size())) break;
      typedIn = true;
    }
  }
  close(master);
  outcome.exitCode = ExitCodeOf(pid);
  return outcome;
}

// Runs the command with standard input an empty pipe and its output and
// error into one pipe.
Outcome RunOnPipe(const std::vector<std::string>& arguments) {
  int input[2];
  int output[2];
  if (pipe(input) != 0 || pipe(output) != 0) return {};
  const pid_t pid = StartCommand(arguments, [&] {
    dup2(input[0], STDIN_FILENO);
    dup2(output[1], STDOUT_FILENO);
    dup2(output[1], STDERR_FILENO);
    close(input[1]);
    close(output[0]);
  });
  close(input[0]);
  close(input[1]);
  close(output[1]);
  Outcome outcome;
  char buffer[4096];
  ssize_t got;
  while ((got = read(output[0], buffer, sizeof buffer)) != 0) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    outcome.output.append(buffer, static_cast<size_t>(got));
  }
  close(output[0]);
  outcome.exitCode = ExitCodeOf(pid);
  return outcome;
}

class CommandLogin : public ServerSuite {
 protected:
  void SetUp() override {
    ServerSuite::SetUp();
    if (HasFatalFailure()) return;
    SourceFixture source(school);
    source.AddLevel({"رياضيات"});
    source.AddClass(1, 20, "4م1", {"رياضيات"});
    for (int id = 1; id <= 3; ++id) source.AddStudent(PlainStudent(id, id, 20));
    WriteStudentTable(target);
    arguments = {"--source", server_->Address(school), "--target", target, "--school-code", "12345"};
  }

  TempDir dir;
  std::string school = dir.File("data.ib");
  std::string target = dir.File("ELEVE.DB");
  std::vector<std::string> arguments;
};

// The message D lines as the command writes them (caption, text, hint).
std::string MessageDLines() {
  std::string lines = kMessageD.substr(std::string("message:").size());
  for (char& c : lines) {
    if (c == '|') c = '\n';
  }
  return lines + "\n";
}

TEST_F(CommandLogin, OnATerminalThePasswordTypedOnceIsUsedAndNotShown) {
  const Outcome run = RunOnTerminal(arguments, password_);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find(kPrompt), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find(password_), std::string::npos) << "the password was echoed: " << run.output;
  EXPECT_NE(run.output.find("written=3 classes=1"), std::string::npos) << run.output;
  EXPECT_EQ(TargetRows(target).size(), 3u);
}

TEST_F(CommandLogin, OnATerminalAWrongPasswordIsAskedForOnceThenMessageD) {
  const std::string before = FileBytes(target);
  const std::string wrong = "Pw-wrong-" + password_.substr(3, 6);
  const Outcome run = RunOnTerminal(arguments, wrong);
  EXPECT_EQ(run.exitCode, 2) << run.output;
  std::string output = run.output;
  // A terminal ends its lines with CR LF.
  for (size_t at; (at = output.find("\r\n")) != std::string::npos;) output.erase(at, 1);
  const size_t prompt = output.find(kPrompt);
  ASSERT_NE(prompt, std::string::npos) << output;
  EXPECT_EQ(output.find(kPrompt, prompt + 1), std::string::npos) << "asked twice: " << output;
  EXPECT_EQ(output.substr(prompt + kPrompt.size()), "\n" + MessageDLines() + kLoginLine);
  EXPECT_EQ(output.find(wrong), std::string::npos) << output;
  EXPECT_TRUE(FileBytes(target) == before) << "the student table was changed";
}

TEST_F(CommandLogin, OnAPipeItGivesMessageDAndSaysWhereTheLoginComesFrom) {
  const std::string before = FileBytes(target);
  const Outcome run = RunOnPipe(arguments);
  EXPECT_EQ(run.exitCode, 2) << run.output;
  EXPECT_EQ(run.output, MessageDLines() + kLoginLine);
  EXPECT_TRUE(FileBytes(target) == before) << "the student table was changed";
}

}  // namespace

}  // namespace eleve
