// Runs one command beside a Firebird server of its own, for test programs
// that cannot start a Linux server themselves: the Windows suites under wine
// reach it through the test client (tests/wine) at localhost:path.
//
//   with_local_firebird_server COMMAND [ARGUMENT...]
//
// The server listens on 127.0.0.1 and a free port, with a SYSDBA password
// made for this run alone; it is stopped when the command ends, and this
// program ends with the command's exit code (1 with the reason when the
// server cannot start). The command's environment gains:
//   ELEVE_TEST_SERVER_FOLDER    a folder for database files the server opens
//   ELEVE_TEST_SERVER_PASSWORD  SYSDBA's password on the server
//   ELEVE_WINE_FIREBIRD         the test client's configuration folder: the
//                               server's port, and the engine files of the
//                               word size ELEVE_WINE_BITS names (32, the
//                               default, or 64)
// and loses ISC_USER and ISC_PASSWORD, so that no login reaches the server
// unless the command gives one.

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <string>

#include "LocalFirebirdServer.h"
#include "ServerSuite.h"

namespace {

int RunCommand(char** argv) {
  const pid_t child = fork();
  if (child < 0) {
    std::perror("with_local_firebird_server: fork");
    return 1;
  }
  if (child == 0) {
    execvp(argv[0], argv);
    std::fprintf(stderr, "with_local_firebird_server: cannot start %s\n", argv[0]);
    _exit(127);
  }
  // A stop asked of this program goes to the command, which then ends; the
  // server is stopped after it.
  signal(SIGINT, SIG_IGN);
  signal(SIGTERM, SIG_IGN);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return 1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

const char* ClientMachine() {
  const char* bits = std::getenv("ELEVE_WINE_BITS");
  return bits != nullptr && std::string(bits) == "64" ? "x86_64-linux-gnu" : "i386-linux-gnu";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: with_local_firebird_server COMMAND [ARGUMENT...]\n");
    return 2;
  }
  try {
    const std::string password = eleve::RandomPassword();
    eleve::LocalFirebirdServer server(password);
    setenv("ELEVE_TEST_SERVER_FOLDER", server.DataFolder().c_str(), 1);
    setenv("ELEVE_TEST_SERVER_PASSWORD", password.c_str(), 1);
    setenv("ELEVE_WINE_FIREBIRD", server.ClientFolder(ClientMachine()).c_str(), 1);
    unsetenv("ISC_USER");
    unsetenv("ISC_PASSWORD");
    const int code = RunCommand(argv + 1);
    if (code != 0) std::fprintf(stderr, "with_local_firebird_server: the server said:\n%s", server.Output().c_str());
    return code;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "with_local_firebird_server: the local Firebird server did not start: %s\n", e.what());
    return 1;
  }
}
