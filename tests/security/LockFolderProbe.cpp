// Acts as another user (the numeric id of its argument, dropping root first),
// loads the Firebird client the way the pedagogy store does, and prints
// whether the engine's default lock folder is open to that user and which
// lock folder the client was given. Used by the lock folder test.

#include <grp.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "source/FirebirdClient.h"

namespace eleve {

int Main(int argc, char** argv) {
  if (argc != 2) return 64;
  const auto id = static_cast<uid_t>(std::stoul(argv[1]));
  if (setgroups(0, nullptr) != 0 || setgid(id) != 0 || setuid(id) != 0) return 65;
  unsetenv("FIREBIRD_LOCK");
  unsetenv("XDG_RUNTIME_DIR");
  const bool defaultOpen = access("/tmp/firebird", W_OK | X_OK) == 0 ||
                           (access("/tmp/firebird", F_OK) != 0 && access("/tmp", W_OK | X_OK) == 0);
  try {
    FirebirdClient::Load();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  const char* lock = std::getenv("FIREBIRD_LOCK");
  std::printf("default:%d\nlock:%s\n", defaultOpen ? 1 : 0, lock != nullptr ? lock : "");
  return 0;
}

}  // namespace eleve

int main(int argc, char** argv) { return eleve::Main(argc, argv); }
