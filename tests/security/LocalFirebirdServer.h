#pragma once
// A Firebird server of the test's own on 127.0.0.1 and a free port, with its
// own configuration, security database and lock folder in a temporary folder.

#include <sys/types.h>

#include <string>

#include "TempDir.h"

namespace eleve {

// Starts the installed server program (/usr/sbin/firebird) with a security
// database whose SYSDBA has the given password, and stops it on destruction.
// The password reaches the tools only through a pipe, never a command line.
// Raises std::runtime_error with the reason when the server cannot be started.
class LocalFirebirdServer {
 public:
  explicit LocalFirebirdServer(std::string password);
  ~LocalFirebirdServer();
  LocalFirebirdServer(const LocalFirebirdServer&) = delete;
  LocalFirebirdServer& operator=(const LocalFirebirdServer&) = delete;

  int Port() const { return port_; }
  // The connect string of a database file through this server.
  std::string Address(const std::string& databasePath) const;
  // A folder for database files the server may open.
  std::string DataFolder() const { return root_.File("data"); }
  // The folder of the server's firebird.conf, whose RemoteServicePort is
  // Port(): a client given it as FIREBIRD reaches this server at host:path.
  std::string ConfigFolder() const { return root_.Path(); }
  // A client's configuration folder for the engine files of another machine
  // (i386-linux-gnu for a 32-bit client): its firebird.conf names this
  // server's port and nothing else, so that a client given it as FIREBIRD
  // reaches this server at localhost:path and opens plain paths with its own
  // embedded engine.
  std::string ClientFolder(const std::string& machine) const;
  // A service-manager connect string (for traces).
  std::string ServiceAddress() const;
  // What the server wrote on its standard output and error.
  std::string Output() const;
  pid_t Pid() const { return pid_; }

 private:
  void WriteConfiguration();
  void MakeSecurityDatabase(const std::string& password);
  bool Launch();  // false when the server ended before it listened
  void Stop() noexcept;

  TempDir root_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace eleve
