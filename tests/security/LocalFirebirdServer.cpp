/*
 * Runs a private Firebird server as a child process inside a temporary folder. The constructor
 * first has isql create the security database through the embedded engine, then up to three times
 * picks a port, rewrites firebird.conf for it and launches the server, which counts as started
 * once a connection to that port succeeds. Both children get the same cleaned environment and
 * append to the same server.out, so a startup error can quote what either of them said. The port,
 * the child's pid and the root folder are the state the methods share, and the configuration has
 * to be written before either program starts.
 */
#include "LocalFirebirdServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "ChildEnd.h"
#include "ChildEnvironment.h"

namespace eleve {

namespace {

// Where Debian's packages put the server, its tools and the files it loads.
const char* const kServerProgram = "/usr/sbin/firebird";
const char* const kIsqlProgram = "/usr/bin/isql-fb";
// The package's folder of the engine and its plugins for one machine
// (x86_64-linux-gnu, i386-linux-gnu): /usr/lib/<machine>/firebird/3.0.
std::string FirebirdHomeOf(const std::string& machine) {
  const std::string home = "/usr/lib/" + machine + "/firebird/3.0";
  std::error_code error;
  // The error_code overload does not throw, so a folder that cannot be examined counts as one
  // without the engine and gives the install hint below.
  if (!std::filesystem::exists(home + "/plugins/libEngine12.so", error)) {
    throw std::runtime_error("no Firebird 3 engine in " + home + ": install firebird3.0-server-core for " + machine);
  }
  return home;
}

// The server's own: the machine this program was built for, whatever other
// word sizes of the engine are installed beside it (/usr/sbin/firebird
// cannot load another's plugins).
std::string FirebirdHome() { return FirebirdHomeOf(ELEVE_LIBRARY_ARCHITECTURE); }

// A port on 127.0.0.1 that nobody listens on right now.
int FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) throw std::runtime_error("cannot make a socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose an unused port; getsockname then reads back which one it was.
  // Closing the socket frees that port for the server, so the number is a good guess and not a
  // reservation.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  const bool bound = bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  close(s);
  if (!bound) throw std::runtime_error("cannot find a free port");
  return ntohs(address.sin_port);
}

// Tests a port by making a real TCP connection and dropping it at once. A socket that cannot be
// made also reads as false, which Launch treats as not ready yet and tries again.
bool Listening(int port) {
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool connected = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(s);
  return connected;
}

// The environment of the server and of the tool that makes its security
// database: the process's own, with the server's folders in place of any
// Firebird settings and no login of the caller's.
std::vector<std::string> ServerEnvironment(const std::string& root) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    // The prefixes cover FIREBIRD itself as well as names such as FIREBIRD_LOCK and ISC_PASSWORD.
    // Inherited entries must go before the new ones are added, since a lookup in a list with
    // duplicates would normally find the earlier one.
    if (text.rfind("FIREBIRD", 0) == 0 || text.rfind("ISC_", 0) == 0) continue;
    env.push_back(text);
  }
  env.push_back("FIREBIRD=" + root);
  env.push_back("FIREBIRD_LOCK=" + root + "/lock");
  env.push_back("FIREBIRD_TMP=" + root + "/tmp");
  return env;
}

// Waits for the child and folds both ways of ending into one number: an exit code as it is, or 128
// plus the signal, so a child killed by SIGKILL (9) gives 137. An interrupted wait is repeated; -1
// means the wait itself failed.
int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A file that cannot be opened gives an empty string, so Output can be called before a child has
// written anything.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

LocalFirebirdServer::LocalFirebirdServer(std::string password) {
  for (const char* program : {kServerProgram, kIsqlProgram}) {
    if (access(program, X_OK) != 0) {
      throw std::runtime_error(std::string(program) + " is missing: install firebird3.0-server and firebird3.0-utils");
    }
  }
  // These must exist before isql runs: ServerEnvironment points the engine's lock and temporary
  // files at the first two, and DataFolder hands out the third.
  for (const char* folder : {"lock", "tmp", "data"}) std::filesystem::create_directories(root_.File(folder));
  MakeSecurityDatabase(password);
  // Clears this constructor's own copy; the caller's string is left as it was.
  std::fill(password.begin(), password.end(), '\0');
  // A port found free may be taken before the server binds it: try a few.
  for (int attempt = 0; attempt < 3; ++attempt) {
    port_ = FreePort();
    WriteConfiguration();
    if (Launch()) return;
  }
  throw std::runtime_error("the Firebird server did not start: " + Output());
}

LocalFirebirdServer::~LocalFirebirdServer() { Stop(); }

std::string LocalFirebirdServer::Address(const std::string& databasePath) const {
  return "127.0.0.1/" + std::to_string(port_) + ":" + databasePath;
}

std::string LocalFirebirdServer::ClientFolder(const std::string& machine) const {
  const std::string home = FirebirdHomeOf(machine);
  const std::filesystem::path folder = root_.File("client-" + machine);
  std::filesystem::create_directories(folder);
  for (const auto& entry : std::filesystem::directory_iterator(home)) {
    const std::filesystem::path name = entry.path().filename();
    // The package's file must not be linked here: the write below follows links and would go to
    // the installed configuration.
    if (name == "firebird.conf") continue;
    const std::filesystem::path link = folder / name;
    // A second call for the same machine finds its links in place; creating one again would throw.
    if (!std::filesystem::is_symlink(link)) std::filesystem::create_symlink(entry.path(), link);
  }
  std::ofstream(folder / "firebird.conf", std::ios::trunc) << "RemoteServicePort = " << port_ << "\n";
  return folder.string();
}

std::string LocalFirebirdServer::ServiceAddress() const { return Address("service_mgr"); }

std::string LocalFirebirdServer::Output() const { return ReadFile(root_.File("server.out")); }

void LocalFirebirdServer::WriteConfiguration() {
  // Configuration and messages come from FIREBIRD's folder; plugins and
  // character sets are found there too, so they are linked from the package.
  const std::string home = FirebirdHome();
  // This method runs once for isql and again for each launch attempt, so links left by an earlier
  // pass are kept while both configuration files are written afresh.
  for (const char* name : {"firebird.msg", "plugins", "intl", "lib", "UDF"}) {
    const std::filesystem::path link = root_.File(name);
    if (!std::filesystem::is_symlink(link)) std::filesystem::create_symlink(home + "/" + name, link);
  }
  std::ofstream conf(root_.File("firebird.conf"), std::ios::trunc);
  // The login plugin has to match the one MakeSecurityDatabase creates SYSDBA with, Srp, or the
  // server would not find that user.
  conf << "RemoteServicePort = " << port_ << "\n"
       << "RemoteBindAddress = 127.0.0.1\n"
       << "SecurityDatabase = " << root_.File("security.fdb") << "\n"
       << "ServerMode = Super\n"
       << "AuthServer = Srp\n"
       << "UserManager = Srp\n"
       << "WireCrypt = Enabled\n";
  std::ofstream(root_.File("databases.conf"), std::ios::trunc) << "security.db = " << root_.File("security.fdb") << "\n";
}

void LocalFirebirdServer::MakeSecurityDatabase(const std::string& password) {
  // port_ is still 0 at this point. That does no harm, as the embedded engine opens the file
  // directly, and the constructor writes the real port before the server starts.
  WriteConfiguration();  // the embedded engine of isql reads it too
  // The password stands between single quotes, so it must not contain one itself.
  std::string script = "create database '" + root_.File("security.fdb") + "';\n" +
                             "create user SYSDBA password '" + password + "' using plugin Srp;\n" +
                             "commit;\nquit;\n";
  int input[2];
  // Close-on-exec keeps both original pipe ends out of isql; only the copy that dup2 puts on
  // standard input survives the exec.
  if (pipe2(input, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> env = ServerEnvironment(root_.Path());
  std::vector<std::string> args = {kIsqlProgram, "-q", "-user", "SYSDBA"};
  // The pointer arrays and the log path are built before the fork, because a child forked from a
  // process with several threads should not allocate memory before exec. They point into env and
  // args, which must stay unchanged until then.
  std::vector<char*> envp = ExecPointers(env);
  std::vector<char*> argv = ExecPointers(args);
  const std::string log = root_.File("server.out");
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    dup2(input[0], STDIN_FILENO);
    if (out >= 0) {
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
    }
    execve(kIsqlProgram, argv.data(), envp.data());
    _exit(127);
  }
  close(input[0]);
  const char* p = script.data();
  size_t left = script.size();
  // A pipe may take only part of the script, so the loop goes on from where the last write
  // stopped.
  while (left > 0) {
    const ssize_t n = write(input[1], p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
  }
  // Closing the write end gives isql its end of input, and has to come before the wait for it to
  // finish.
  close(input[1]);
  std::fill(script.begin(), script.end(), '\0');
  const int code = WaitFor(child);
  const std::string said = Output();
  // isql can carry on after a failed statement, so its exit code is not enough: the database file
  // must exist and the log must hold no failure text.
  if (code != 0 || !std::filesystem::exists(root_.File("security.fdb")) ||
      said.find("Statement failed") != std::string::npos) {
    throw std::runtime_error("cannot make the server's security database (isql " + std::to_string(code) +
                             "): " + said);
  }
}

// Returns true with the child running, or false with no child left. The second part matters
// because a constructor that throws gets no destructor call to stop one.
bool LocalFirebirdServer::Launch() {
  std::vector<std::string> env = ServerEnvironment(root_.Path());
  std::vector<std::string> args = {kServerProgram};
  std::vector<char*> envp = ExecPointers(env);
  std::vector<char*> argv = ExecPointers(args);
  const std::string log = root_.File("server.out");
  const std::string folder = root_.Path();
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // The server never outlives the test process, even one that is killed.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the test process died between fork and prctl, its death signal would never arrive; a
    // changed parent pid reveals that case.
    if (getppid() != parent) _exit(1);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (out >= 0) {
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
    }
    const int none = open("/dev/null", O_RDONLY);
    if (none >= 0) dup2(none, STDIN_FILENO);
    if (chdir(folder.c_str()) != 0) _exit(1);
    execve(kServerProgram, argv.data(), envp.data());
    _exit(127);
  }
  pid_ = child;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (Listening(port_)) return true;
    int status = 0;
    // WNOHANG gives 0 while the server is running. Once it has been reaped its pid may be reused,
    // so pid_ is reset to keep Stop from signalling some other process.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  Stop();
  return false;
}

void LocalFirebirdServer::Stop() noexcept { EndChild(pid_, SIGTERM); }

}  // namespace eleve
