// The ways to a school's real pedagogy database, through the built command:
// a database on a server (every form of connect string the client reads), a
// gbak backup restored into a private copy that never outlives its run, and
// a plain word on a file whose on-disk structure the engine cannot open.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "CommandChild.h"
#include "FilePresence.h"
#include "source/FirebirdPath.h"
#include "LocalFirebirdServer.h"
#include "ServerSuite.h"
#include "RunTestSupport.h"
#include "SampleSource.h"
#include "SourceCopy.h"
#include "source/SourceDatabase.h"
#include "TempDir.h"

namespace eleve {

namespace {

namespace fs = std::filesystem;

using Rows = std::vector<std::vector<std::optional<std::string>>>;

// A recorded message ("message:caption|main|hint") as the command prints it.
std::string MessageLines(const std::string& recorded) {
  std::string lines = recorded.substr(std::string("message:").size());
  for (char& c : lines) {
    if (c == '|') c = '\n';
  }
  return lines + "\n";
}

Rows RowValues(const std::string& target) {
  Rows rows;
  for (const ParadoxRow& row : TargetRows(target)) rows.push_back(row.Values());
  return rows;
}

// The school of these tests: the sample generator's level (windows-1256
// texts in a dialect-1 database of character set NONE), small enough to be quick.
SampleSourceSummary WriteSchool(const std::string& path) {
  SampleSourceOptions options;
  options.students = 45;
  options.classes = 3;
  return WriteSampleSource(path, options);
}

std::vector<std::string> CommandArguments(const std::string& source, const std::string& target) {
  return {"--source", source, "--target", target, "--school-code", "12345"};
}

// --- which texts name a database on a server ---------------------------------

TEST(ServerDatabasePath, TheClientsNetworkFormsAreServerPathsAndDrivesStayLocal) {
  struct Case {
    const char* path;
    bool server;
  };
  const Case cases[] = {
      {"localhost:/srv/data.ib", true},
      {"school-pc:C:\\KORVAN3\\data.ib", true},
      {"127.0.0.1/3051:/srv/data.ib", true},
      {"school-pc/gds_db:C:\\KORVAN3\\data.ib", true},
      {"[::1]:/srv/data.ib", true},
      {"[fe80::1%eth0]/3051:/srv/data.ib", true},
      {"inet://localhost/srv/data.ib", true},
      {"inet://10.0.0.5:3051/C:\\KORVAN3\\data.ib", true},
      {"inet4://school-pc/data", true},
      {"inet6://[::1]:3051/data", true},
      {"wnet://school-pc/data", true},
      {"C:\\KORVAN3\\data.ib", false},  // a drive letter, not a host
      {"c:/KORVAN3/data.ib", false},
      {"/srv/data.ib", false},
      {"data.ib", false},
      {"", false},
      {"/srv/a:b/data.ib", false},  // a colon inside a local path
      {"localhost:", false},        // no path after the host
      {":/srv/data.ib", false},
      {"[::1:/srv/data.ib", false},
      {"xnet://data", false},  // local shared memory
      {"inet://", false},
      {"\\\\school-pc\\share\\data.ib", false},  // a Windows share is a file path
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsServerDatabasePath(c.path), c.server);
    // A server path passes the existence test with no file of its name here;
    // a local path passes only with a file.
    EXPECT_EQ(SourceExistsAt(c.path), c.server);
  }
}

// --- a real server on loopback -------------------------------------------------

class ServerPaths : public ServerSuite {
 protected:
  static void ExpectNoPassword(const CommandOutcome& run) {
    EXPECT_EQ(run.out.find(password_), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find(password_), std::string::npos) << run.err;
    EXPECT_FALSE(run.commandLines.empty());
    for (const std::string& line : run.commandLines) EXPECT_EQ(line.find(password_), std::string::npos) << line;
  }
};

TEST_F(ServerPaths, EveryFormTheClientReadsTransfersEveryStudent) {
  TempDir dir;
  const std::string school = dir.File("data.ib");
  const SampleSourceSummary summary = WriteSchool(school);
  const std::string port = std::to_string(server_->Port());
  struct Case {
    std::string source;
    bool serverDefaultPort;  // the client learns the port from its firebird.conf
  };
  const Case cases[] = {
      {"localhost:" + school, true},
      {"localhost/" + port + ":" + school, false},
      {"127.0.0.1/" + port + ":" + school, false},
      {"inet://127.0.0.1:" + port + "/" + school, false},
      {"inet://localhost:" + port + "/" + school, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    TempDir work;  // an empty working folder: no file of the connect string's name
    const std::string target = work.File("ELEVE.DB");
    WriteStudentTable(target);
    std::map<std::string, std::string> environment = {
        {"LC_ALL", "C.UTF-8"}, {"ISC_USER", "SYSDBA"}, {"ISC_PASSWORD", password_}};
    if (c.serverDefaultPort) environment["FIREBIRD"] = server_->ConfigFolder();
    const CommandOutcome run =
        RunCommandChild(ELEVE_CLI_PATH, CommandArguments(c.source, target), environment, work.Path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "written=" + std::to_string(summary.students) + " classes=" +
                           std::to_string(summary.classes) + "\n");
    EXPECT_EQ(TargetRows(target).size(), static_cast<size_t>(summary.students));
    ExpectNoPassword(run);
  }
}

// The start request is the window's as much as the command's: with a view
// that records what the window would be told, a server path and a backup
// both run to the end without a message.
TEST_F(ServerPaths, TheStartRequestTheWindowSharesTakesAServerPathAndABackup) {
  TempDir dir;
  const std::string school = dir.File("data.ib");
  const SampleSourceSummary summary = WriteSchool(school);
  const std::string backup = dir.File("copie.ib");
  const CommandOutcome gbak =
      RunCommandChild("/usr/bin/gbak", {"-b", "-user", "SYSDBA", school, backup}, {{"LC_ALL", "C.UTF-8"}});
  ASSERT_EQ(gbak.exitCode, 0) << gbak.err;
  setenv("ISC_USER", "SYSDBA", 1);
  setenv("ISC_PASSWORD", password_.c_str(), 1);
  for (const std::string& source : {server_->Address(school), backup}) {
    SCOPED_TRACE(source);
    RecordingView view;
    view.targetPath = dir.File("ELEVE.DB");
    view.sourcePath = source;
    fs::remove(view.targetPath);
    WriteStudentTable(view.targetPath);
    {
      TransferRun run(view);
      run.Start();
      EXPECT_EQ(run.RecordsPosted(), summary.students);
    }
    EXPECT_TRUE(view.Only("message:").empty()) << view.Only("message:").front();
    EXPECT_EQ(view.Only("status:").back(), "status:" + kFinished);
    EXPECT_EQ(TargetRows(view.targetPath).size(), static_cast<size_t>(summary.students));
  }
  unsetenv("ISC_USER");
  unsetenv("ISC_PASSWORD");
}

// A socket that takes connections and never says a word: the host answers
// the network but no database server does.
class SilentListener {
 public:
  SilentListener() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd_, 8) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("cannot open a listening socket");
    }
    port_ = ntohs(address.sin_port);
  }
  ~SilentListener() { close(fd_); }
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST(SilentServer, AHostThatDoesNotAnswerGivesMessageDWithinTheBound) {
  SilentListener listener;
  TempDir dir;
  const std::string target = dir.File("ELEVE.DB");
  WriteStudentTable(target);
  const std::string before = FileBytes(target);
  const std::string source = "127.0.0.1/" + std::to_string(listener.Port()) + ":/srv/data.ib";

  const auto start = std::chrono::steady_clock::now();
  const CommandOutcome run = RunCommandChild(ELEVE_CLI_PATH, CommandArguments(source, target),
                                             {{"LC_ALL", "C.UTF-8"}, {"ISC_PASSWORD", "Pw-never-shown"}});
  const auto took = std::chrono::steady_clock::now() - start;

  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_EQ(run.err, MessageLines(kMessageD));
  EXPECT_TRUE(FileBytes(target) == before) << "the student table was changed";
  // The client's own default wait is three minutes; the bound is ours.
  EXPECT_GE(took, std::chrono::seconds(kServerConnectTimeoutSeconds - 1));
  EXPECT_LT(took, std::chrono::seconds(kServerConnectTimeoutSeconds + 15));
  EXPECT_EQ(run.err.find("Pw-never-shown"), std::string::npos);
}

// --- gbak backups ----------------------------------------------------------------

// The copy folders in a temporary folder.
std::vector<std::string> CopyFolders(const std::string& temp) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(temp)) {
    if (entry.path().filename().string().rfind(kSourceCopyPrefix, 0) == 0) found.push_back(entry.path().string());
  }
  return found;
}

class Backups : public ::testing::Test {
 protected:
  void SetUp() override {
    summary = WriteSchool(original);
    // Made by the gbak program itself, under a name that does not say backup.
    const CommandOutcome gbak =
        RunCommandChild("/usr/bin/gbak", {"-b", "-user", "SYSDBA", original, backup}, {{"LC_ALL", "C.UTF-8"}});
    ASSERT_EQ(gbak.exitCode, 0) << gbak.err;
    WriteStudentTable(target);
  }

  // The command on source, with its temporary folder in temp; onErrorLine
  // sees each line of standard error with the command's process id.
  ChildResult Run(const std::string& source, const std::function<void(const std::string&, pid_t)>& onErrorLine = {}) {
    return RunChild(ELEVE_CLI_PATH, CommandArguments(source, target), {{"LC_ALL", "C.UTF-8"}, {"TMPDIR", temp.Path()}},
                    onErrorLine);
  }

  TempDir dir;
  TempDir temp;
  std::string original = dir.File("data.ib");
  std::string backup = dir.File("ecole.ib");
  std::string target = dir.File("ELEVE.DB");
  SampleSourceSummary summary;
};

TEST_F(Backups, ABackupTransfersExactlyWhatItsDatabaseTransfers) {
  const ChildResult direct = Run(original);
  ASSERT_EQ(direct.exitCode, 0) << direct.err;
  const Rows expected = RowValues(target);
  ASSERT_EQ(expected.size(), static_cast<size_t>(summary.students));

  const std::string backupBytes = FileBytes(backup);
  const ChildResult restored = Run(backup);
  ASSERT_EQ(restored.exitCode, 0) << restored.err;
  EXPECT_EQ(restored.out, direct.out);
  EXPECT_NE(restored.err.find("استرجاع قاعدة البيانات من النسخة الاحتياطية\n"), std::string::npos) << restored.err;
  const Rows got = RowValues(target);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "record " << i + 1;

  EXPECT_TRUE(FileBytes(backup) == backupBytes) << "the backup was changed";
  EXPECT_TRUE(CopyFolders(temp.Path()).empty());
}

TEST_F(Backups, ACutOrDamagedBackupGivesMessageDAndLeavesTheTargetAlone) {
  const std::string whole = FileBytes(backup);
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string damaged = whole;
  for (size_t i = 7; i < 400 && i < damaged.size(); ++i) damaged[i] = static_cast<char>(0xff);
  const Case cases[] = {
      {"cut in the middle", whole.substr(0, whole.size() / 2)},
      {"cut after its first record", whole.substr(0, 64)},
      {"damaged description", damaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bad = dir.File("bad.ib");
    std::ofstream(bad, std::ios::binary | std::ios::trunc) << c.bytes;
    const std::string before = FileBytes(target);
    const ChildResult run = Run(bad);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_EQ(run.out, "");  // nothing of the restore's own (no prompt for a next volume)
    const std::string messageD = MessageLines(kMessageD);
    ASSERT_GE(run.err.size(), messageD.size());
    EXPECT_EQ(run.err.substr(run.err.size() - messageD.size()), messageD) << run.err;
    EXPECT_TRUE(FileBytes(target) == before) << "the student table was changed";
    EXPECT_TRUE(FileBytes(bad) == c.bytes) << "the backup was changed";
    EXPECT_TRUE(CopyFolders(temp.Path()).empty());
  }
}

TEST_F(Backups, NoCopyOutlivesAStopAndAKilledRunsCopyGoesAtTheNextStart) {
  {
    SCOPED_TRACE("Ctrl-C in the first class");
    const ChildResult run = Run(backup, [](const std::string& line, pid_t pid) {
      if (line.rfind(kClassStatus, 0) == 0) kill(pid, SIGINT);
    });
    EXPECT_EQ(run.exitCode, 130) << run.err;
    EXPECT_TRUE(CopyFolders(temp.Path()).empty());
  }
  {
    SCOPED_TRACE("Ctrl-C while the backup is restored");
    const std::string before = FileBytes(target);
    const ChildResult run = Run(backup, [](const std::string& line, pid_t pid) {
      if (line.find("استرجاع قاعدة البيانات من النسخة الاحتياطية") != std::string::npos) kill(pid, SIGINT);
    });
    EXPECT_EQ(run.exitCode, 130) << run.err;
    EXPECT_EQ(run.err.find(kClassStatus), std::string::npos) << "the run began: " << run.err;
    EXPECT_TRUE(FileBytes(target) == before) << "the student table was emptied";
    EXPECT_TRUE(CopyFolders(temp.Path()).empty());
  }
  {
    SCOPED_TRACE("killed in the first class");
    const ChildResult run = Run(backup, [](const std::string& line, pid_t pid) {
      if (line.rfind(kClassStatus, 0) == 0) kill(pid, SIGKILL);
    });
    EXPECT_EQ(run.exitCode, 128 + SIGKILL) << run.err;
    ASSERT_EQ(CopyFolders(temp.Path()).size(), 1u) << "a killed run leaves its copy";
  }
  // A copy of a process that still runs (this one) is not a leftover.
  const fs::path live = fs::path(temp.Path()) / (std::string(kSourceCopyPrefix) + "live");
  fs::create_directory(live);
  {
    std::ifstream self("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(self)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 1));
    std::string field;
    for (int i = 3; i <= 22; ++i) fields >> field;
    std::ofstream(live / "owner") << getpid() << ' ' << field << '\n';
  }
  {
    SCOPED_TRACE("the next start");
    const ChildResult run = Run(original);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(CopyFolders(temp.Path()), std::vector<std::string>{live.string()});
  }
}

// --- files of an on-disk structure the engine cannot open ----------------------

TEST(OldFiles, TheCommandNamesTheStructureItFoundAfterMessageD) {
  struct Case {
    uint16_t stored;  // the version word as written, with the Firebird mark
    int minorAt;      // where that structure keeps its minor version
    uint16_t minor;
    const char* version;
    const char* era;
  };
  const Case cases[] = {
      {10, 62, 0, "10.0", "InterBase 6"},
      {0x8000 | 11, 62, 2, "11.2", "Firebird 2.5"},
      {0x8000 | 13, 64, 0, "13.0", "Firebird 4 or later"},
  };
  TempDir dir;
  const std::string school = dir.File("school.ib");
  WriteSchool(school);
  const std::string bytes = FileBytes(school);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    std::string patched = bytes;
    patched[18] = static_cast<char>(c.stored & 0xff);
    patched[19] = static_cast<char>(c.stored >> 8);
    patched[c.minorAt] = static_cast<char>(c.minor & 0xff);
    patched[c.minorAt + 1] = static_cast<char>(c.minor >> 8);
    const std::string source = dir.File("old.ib");
    std::ofstream(source, std::ios::binary | std::ios::trunc) << patched;
    const std::string target = dir.File("ELEVE.DB");
    fs::remove(target);
    WriteStudentTable(target);
    const std::string before = FileBytes(target);

    const CommandOutcome run =
        RunCommandChild(ELEVE_CLI_PATH, CommandArguments(source, target), {{"LC_ALL", "C.UTF-8"}});
    EXPECT_EQ(run.exitCode, 2) << run.err;
    const std::string messageD = MessageLines(kMessageD);
    ASSERT_EQ(run.err.substr(0, messageD.size()), messageD) << run.err;
    const std::string note = run.err.substr(messageD.size());
    EXPECT_EQ(note.find('\n'), note.size() - 1) << "one line: " << note;
    EXPECT_NE(note.find(std::string(" ") + c.version + " "), std::string::npos) << note;
    EXPECT_NE(note.find(c.era), std::string::npos) << note;
    EXPECT_NE(note.find("host:"), std::string::npos) << note;
    EXPECT_NE(note.find("gbak"), std::string::npos) << note;
    EXPECT_TRUE(FileBytes(target) == before);
  }
}

TEST(OldFiles, AFileThatIsNoDatabaseGetsNoExtraLine) {
  TempDir dir;
  const std::string target = dir.File("ELEVE.DB");
  WriteStudentTable(target);
  const std::string notDatabase = dir.File("notes.ib");
  std::ofstream(notDatabase) << "not a database at all\n";
  const CommandOutcome run =
      RunCommandChild(ELEVE_CLI_PATH, CommandArguments(notDatabase, target), {{"LC_ALL", "C.UTF-8"}});
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_EQ(run.err, MessageLines(kMessageD));
}

}  // namespace

}  // namespace eleve
