#include "source/FirebirdClient.h"

#include <dlfcn.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "common/DataError.h"

namespace eleve {

using namespace Firebird;

namespace {

// A folder only this user can change: a real folder (no link), owned by the
// user, writable by nobody else.
bool IsPrivateFolder(const std::string& folder) {
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The embedded engine keeps its lock files in /tmp/firebird. A user who cannot
// write there (another user made it) gets a folder of their own, unless they
// chose one themselves. Whoever owns the lock folder can tamper with the
// engine's lock and shared memory files, so a folder of the expected name
// that someone else made (or a link put in its place) is never taken: a new
// one with a name of its own is made instead.
void PrepareLockFolder() {
  if (std::getenv("FIREBIRD_LOCK") != nullptr) return;
  const char* fallback = "/tmp/firebird";
  struct stat st {};
  if (stat(fallback, &st) == 0) {
    if (access(fallback, W_OK | X_OK) == 0) return;
  } else if (access("/tmp", W_OK | X_OK) == 0) {
    return;
  }
  std::string folder;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0') {
    folder = std::string(runtime) + "/firebird";
  } else {
    folder = "/tmp/firebird-" + std::to_string(geteuid());
  }
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return;
  if (!IsPrivateFolder(folder)) {
    std::string unique = folder + "-XXXXXX";
    if (mkdtemp(unique.data()) == nullptr) return;
    folder = unique;
  }
  setenv("FIREBIRD_LOCK", folder.c_str(), 0);
}

void AppendItem(std::string& block, unsigned char item, std::string_view value) {
  if (value.size() > 255) throw DataError("A connection setting is longer than 255 bytes");
  block.push_back(static_cast<char>(item));
  block.push_back(static_cast<char>(value.size()));
  block.append(value);
}

}  // namespace

std::shared_ptr<const FirebirdClient> FirebirdClient::Load(const std::string& library) {
  PrepareLockFolder();
  // RTLD_NODELETE: the client starts threads and exit handlers of its own, so
  // it must never be unmapped while the process runs.
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle == nullptr) {
    const char* why = dlerror();
    throw DataError("Cannot load the Firebird client library " + library + ": " +
                    (why != nullptr ? why : "not found"));
  }
  using GetMaster = IMaster* (*)();
  auto entry = reinterpret_cast<GetMaster>(dlsym(handle, "fb_get_master_interface"));
  if (entry == nullptr) {
    dlclose(handle);
    throw DataError("The library " + library + " is not a Firebird 3 client (no fb_get_master_interface)");
  }
  IMaster* master = entry();
  if (master == nullptr) {
    dlclose(handle);
    throw DataError("The Firebird client library " + library + " gave no master interface");
  }
  return std::shared_ptr<const FirebirdClient>(new FirebirdClient(handle, master));
}

FirebirdClient::FirebirdClient(void* library, IMaster* master)
    : library_(library), master_(master), util_(master->getUtilInterface()) {}

FirebirdClient::~FirebirdClient() { dlclose(library_); }

FirebirdStatus::FirebirdStatus(const FirebirdClient& client)
    : client_(client), status_(client.Master()->getStatus()), wrapper_(status_) {}

FirebirdStatus::~FirebirdStatus() { status_->dispose(); }

bool FirebirdStatus::Failed() const {
  return (status_->getState() & IStatus::STATE_ERRORS) != 0;
}

std::string FirebirdStatus::Message() const {
  char buffer[2048];
  unsigned length = client_.Util()->formatStatus(buffer, sizeof buffer, status_);
  std::string text(buffer, length < sizeof buffer ? length : sizeof buffer - 1);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  for (char& c : text) if (c == '\n') c = ' ';
  return text;
}

void FirebirdStatus::Check(std::string_view context) {
  if (!Failed()) return;
  std::string text = std::string(context) + ": " + Message();
  wrapper_.init();
  throw DataError(text);
}

// --- handles ---------------------------------------------------------------

void FirebirdCommit(FirebirdTransaction& transaction) {
  if (!transaction) throw DataError("Commit: no transaction is active");
  FirebirdStatus status(transaction.Client());
  transaction.get()->commit(status.get());
  if (status.Failed()) {
    std::string text = "Commit: " + status.Message();
    transaction.End();
    throw DataError(text);
  }
  transaction.Forget();
}

// --- attaching -------------------------------------------------------------

std::string FirebirdUserName() {
  const char* user = std::getenv("ISC_USER");
  return user != nullptr && *user != '\0' ? user : "SYSDBA";
}

std::string FirebirdLoginBlock() {
  std::string block;
  block.push_back(static_cast<char>(isc_dpb_version1));
  const char* password = std::getenv("ISC_PASSWORD");
  AppendItem(block, isc_dpb_user_name, FirebirdUserName());
  AppendItem(block, isc_dpb_password, password != nullptr ? password : "");
  return block;
}

std::string FirebirdConnectTimeoutItem(int seconds) {
  std::string item;
  item.push_back(static_cast<char>(isc_dpb_connect_timeout));
  item.push_back(4);
  for (int i = 0; i < 4; ++i) item.push_back(static_cast<char>((seconds >> (8 * i)) & 0xff));
  return item;
}

namespace {

enum class AttachMode { kAttach, kCreate };

// The client converts a database path from the character set of the calling
// thread's locale; our paths are UTF-8 whatever the process locale is (in the
// "C" locale a folder with Arabic letters would not even be found). So while
// it attaches, this thread runs under a UTF-8 locale; the previous one comes
// back on scope exit.
class Utf8ThreadLocale {
 public:
  Utf8ThreadLocale() {
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
      locale_ = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0));
      if (locale_ != static_cast<locale_t>(0)) break;
    }
    if (locale_ != static_cast<locale_t>(0)) previous_ = uselocale(locale_);
  }
  ~Utf8ThreadLocale() {
    if (locale_ == static_cast<locale_t>(0)) return;
    uselocale(previous_);
    freelocale(locale_);
  }
  Utf8ThreadLocale(const Utf8ThreadLocale&) = delete;
  Utf8ThreadLocale& operator=(const Utf8ThreadLocale&) = delete;

 private:
  locale_t locale_ = static_cast<locale_t>(0);
  locale_t previous_ = static_cast<locale_t>(0);
};

FirebirdAttachment Connect(const std::shared_ptr<const FirebirdClient>& client, const std::string& path,
                           std::string_view extraItems, AttachMode mode) {
  std::string block = FirebirdLoginBlock();
  block.append(extraItems);
  FirebirdStatus status(*client);
  FirebirdRef<IProvider> provider(client->Master()->getDispatcher());
  const auto* bytes = reinterpret_cast<const unsigned char*>(block.data());
  Utf8ThreadLocale utf8Paths;
  IAttachment* attachment =
      mode == AttachMode::kAttach
          ? provider->attachDatabase(status.get(), path.c_str(), static_cast<unsigned>(block.size()), bytes)
          : provider->createDatabase(status.get(), path.c_str(), static_cast<unsigned>(block.size()), bytes);
  // The block holds the password: wipe our copy before anything can throw.
  std::fill(block.begin(), block.end(), '\0');
  status.Check(mode == AttachMode::kAttach ? "Cannot open the database " + path
                                           : "Cannot create the database " + path);
  return FirebirdAttachment(client, attachment);
}

}  // namespace

FirebirdAttachment FirebirdAttach(const std::shared_ptr<const FirebirdClient>& client, const std::string& path,
                                  std::string_view extraItems) {
  return Connect(client, path, extraItems, AttachMode::kAttach);
}

FirebirdAttachment FirebirdCreate(const std::shared_ptr<const FirebirdClient>& client, const std::string& path,
                                  std::string_view extraItems) {
  return Connect(client, path, extraItems, AttachMode::kCreate);
}

}  // namespace eleve
