#include "platform/DatabaseEngine.h"

#include <locale.h>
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

// The client converts a database path from the character set of the calling
// thread's locale; our paths are UTF-8 whatever the process locale is (in the
// "C" locale a folder with Arabic letters would not even be found). So while
// the object lives, this thread runs under a UTF-8 locale and the path goes
// as it is; the previous locale comes back when it ends.
struct ClientPathText::Held {
  locale_t utf8 = static_cast<locale_t>(0);
  locale_t previous = static_cast<locale_t>(0);
};

ClientPathText::ClientPathText() : held_(std::make_unique<Held>()) {
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
    held_->utf8 = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0));
    if (held_->utf8 != static_cast<locale_t>(0)) break;
  }
  if (held_->utf8 != static_cast<locale_t>(0)) held_->previous = uselocale(held_->utf8);
}

ClientPathText::~ClientPathText() {
  if (held_->utf8 == static_cast<locale_t>(0)) return;
  uselocale(held_->previous);
  freelocale(held_->utf8);
}

std::string ClientPathText::Encode(const std::string& utf8) const { return utf8; }

}  // namespace eleve::platform
