#pragma once
// What the database client needs from the system: before it loads, a lock
// folder of the embedded engine's own to this program (Windows needs nothing
// there); while it opens a database, the path in the form it reads.

#include <memory>
#include <string>

namespace eleve::platform {

// Unless FIREBIRD_LOCK is set, points it at a lock folder of this program's
// own, held while the program lives and removed at its end; first removes
// the folders of programs that ended without removing theirs (killed).
void PrepareEngineLockFolder();
// The folder the engine keeps its lock files in.
std::string EngineLockFolder();

// Our paths are UTF-8; the client reads a database path in the system's own
// form (POSIX: the character set of the calling thread's locale, which this
// object sets to UTF-8 for its life; Windows: the ANSI code page). Made just
// before the client is handed a path, on the thread that hands it.
class ClientPathText {
 public:
  ClientPathText();
  ~ClientPathText();
  ClientPathText(const ClientPathText&) = delete;
  ClientPathText& operator=(const ClientPathText&) = delete;

  // The bytes the client library reads as this path, valid while the object
  // lives; empty when the path holds a character the client cannot be given.
  std::string Encode(const std::string& utf8) const;

 private:
  struct Held;  // what the system keeps changed while the object lives
  std::unique_ptr<Held> held_;
};

}  // namespace eleve::platform
