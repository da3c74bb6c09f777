#include "platform/DatabaseEngine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/FileSystem.h"
#include "platform/Process.h"

namespace eleve::platform {

// The embedded engine keeps its lock files in /tmp/firebird. A user who cannot
// write there (another user made it) gets a folder of their own, unless they
// chose one themselves. Whoever owns the lock folder can tamper with the
// engine's lock and shared memory files, so a folder of the expected name
// that someone else made (or a link put in its place) is never taken: a new
// one with a name of its own is made instead.
void PrepareEngineLockFolder() {
  if (EnvironmentValue("FIREBIRD_LOCK")) return;
  const char* fallback = "/tmp/firebird";
  struct stat st {};
  if (stat(fallback, &st) == 0) {
    if (access(fallback, W_OK | X_OK) == 0) return;
  } else if (access("/tmp", W_OK | X_OK) == 0) {
    return;
  }
  std::string folder;
  if (auto runtime = EnvironmentValue("XDG_RUNTIME_DIR"); runtime && !runtime->empty()) {
    folder = *runtime + "/firebird";
  } else {
    folder = "/tmp/firebird-" + std::to_string(geteuid());
  }
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return;
  if (!IsOwnPrivateFolder(folder)) {
    std::string unique = folder + "-XXXXXX";
    if (mkdtemp(unique.data()) == nullptr) return;
    folder = unique;
  }
  SetEnvironmentDefault("FIREBIRD_LOCK", folder);
}

std::string EngineLockFolder() {
  auto chosen = EnvironmentValue("FIREBIRD_LOCK");
  return chosen && !chosen->empty() ? *chosen : "/tmp/firebird";
}

}  // namespace eleve::platform
