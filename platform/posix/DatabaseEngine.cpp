#include "platform/DatabaseEngine.h"

#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Process.h"

namespace eleve::platform {

namespace {

// Names inside the folder of the lock folders, and in each of them the file
// whose lock marks it as a live process's.
constexpr const char* kRunPrefix = "run-";
constexpr const char* kOwnerFile = "owner";
constexpr const char* kOwnerFileBeingMade = "owner.new";

// The folder the lock folders of this user's programs are made in: the
// user's runtime folder when there is one, else one of the user's own under
// /tmp. A folder of that name that someone else made (or a link put in its
// place) is never taken, since whoever owns it could tamper with the
// engine's files: a new one with a name of its own is made instead.
std::optional<std::string> BaseFolder() {
  std::string base;
  if (auto runtime = EnvironmentValue("XDG_RUNTIME_DIR"); runtime && !runtime->empty() && IsOwnPrivateFolder(*runtime)) {
    base = *runtime + "/eleve-engine";
  } else {
    base = "/tmp/eleve-engine-" + std::to_string(geteuid());
  }
  if (mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  if (IsOwnPrivateFolder(base)) return base;
  base += "-XXXXXX";
  if (mkdtemp(base.data()) == nullptr) return std::nullopt;
  return base;
}

// Removes the files of a lock folder (the engine makes no subfolders) and
// the folder; what cannot be removed stays for a later start.
void RemoveLockFolder(const std::string& folder) {
  if (DIR* entries = opendir(folder.c_str())) {
    std::vector<std::string> names;
    while (const dirent* entry = readdir(entries)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(entries);
    for (const std::string& name : names) unlink((folder + "/" + name).c_str());
  }
  rmdir(folder.c_str());
}

// Removes the lock folders under base whose owner lock nobody holds: those
// of programs that were killed or crashed. A folder whose owner file is not
// there yet is being made, and is left alone.
void RemoveLeftLockFolders(const std::string& base) {
  DIR* entries = opendir(base.c_str());
  if (entries == nullptr) return;
  std::vector<std::string> folders;
  while (const dirent* entry = readdir(entries)) {
    const std::string name = entry->d_name;
    if (name.rfind(kRunPrefix, 0) == 0) folders.push_back(base + "/" + name);
  }
  closedir(entries);
  for (const std::string& folder : folders) {
    if (!IsOwnPrivateFolder(folder)) continue;
    const int owner = open((folder + "/" + kOwnerFile).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (owner < 0) continue;
    if (flock(owner, LOCK_EX | LOCK_NB) == 0) RemoveLockFolder(folder);
    close(owner);
  }
}

// This process's own lock folder, made under the base folder and marked as
// a live process's by a lock on its owner file, held until the process ends
// (the system lets go of it however the process ends). Removed at the end.
class OwnLockFolder {
 public:
  static std::unique_ptr<OwnLockFolder> Make(const std::string& base) {
    std::string path = base + "/" + kRunPrefix + "XXXXXX";
    if (mkdtemp(path.data()) == nullptr) return nullptr;
    // The owner file is locked under another name, then renamed: a program
    // sweeping the base folder never finds it unlocked while this one lives.
    const std::string beingMade = path + "/" + kOwnerFileBeingMade;
    const int owner = open(beingMade.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (owner < 0 || flock(owner, LOCK_EX) != 0 || rename(beingMade.c_str(), (path + "/" + kOwnerFile).c_str()) != 0) {
      if (owner >= 0) close(owner);
      RemoveLockFolder(path);
      return nullptr;
    }
    return std::unique_ptr<OwnLockFolder>(new OwnLockFolder(std::move(path), owner));
  }
  ~OwnLockFolder() {
    RemoveLockFolder(path_);
    close(owner_);
  }
  OwnLockFolder(const OwnLockFolder&) = delete;
  OwnLockFolder& operator=(const OwnLockFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  OwnLockFolder(std::string path, int owner) : path_(std::move(path)), owner_(owner) {}
  std::string path_;
  int owner_;
};

}  // namespace

// The embedded engine keeps shared memory files in its lock folder
// (/tmp/firebird by default) and waits on process-shared mutexes inside
// them. A program killed while holding one can leave it held, and every
// program on the machine sharing the folder then waits on it. So each
// program gives its engine a lock folder of its own, unless FIREBIRD_LOCK
// names one: nothing in it is needed across programs, since the engine
// locks the database file itself, and a second program's engine is refused
// the database however its lock folder is named. The folders left by
// killed programs are removed at the next start. When no folder can be made
// the engine keeps its default.
void PrepareEngineLockFolder() {
  if (EnvironmentValue("FIREBIRD_LOCK")) return;
  const std::optional<std::string> base = BaseFolder();
  if (!base) return;
  RemoveLeftLockFolders(*base);
  // Lives until the process ends; its end removes the folder.
  static const std::unique_ptr<OwnLockFolder> own = OwnLockFolder::Make(*base);
  if (own) SetEnvironmentDefault("FIREBIRD_LOCK", own->Path());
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
