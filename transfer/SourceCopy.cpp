#include "SourceCopy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "common/DataError.h"
#include "source/FirebirdRestore.h"

namespace eleve {

const char* const kSourceCopyPrefix = "eleve-source-copy-";

namespace {

namespace fs = std::filesystem;

constexpr const char* kOwnerFile = "owner";
constexpr const char* kDatabaseFile = "source.fdb";

// When a process started, in clock ticks since boot (field 22 of
// /proc/<pid>/stat); empty when there is no such process. With the process
// number it tells the owner from a later process that got the same number.
std::string StartTimeOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return {};
  // The command name (field 2) is in parentheses and may hold blanks.
  const auto close = text.rfind(')');
  if (close == std::string::npos) return {};
  std::istringstream fields(text.substr(close + 1));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i) {
    if (i == 22) return field;
  }
  return {};
}

bool OwnerIsAlive(const fs::path& folder) {
  std::ifstream owner(folder / kOwnerFile);
  long pid = 0;
  std::string started;
  if (!(owner >> pid >> started) || pid <= 0) return false;
  if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
  return StartTimeOf(static_cast<pid_t>(pid)) == started;
}

// A folder that the owner mark may not be in yet: made moments ago by a
// process that has not written it. Such a folder is left for a while.
bool RecentlyMade(const fs::path& folder) {
  std::error_code error;
  const auto when = fs::last_write_time(folder, error);
  if (error) return false;
  return fs::file_time_type::clock::now() - when < std::chrono::minutes(5);
}

}  // namespace

void RemoveLeftoverSourceCopies() {
  std::error_code error;
  const fs::path temp = fs::temp_directory_path(error);
  if (error) return;
  for (fs::directory_iterator it(temp, error), end; !error && it != end; it.increment(error)) {
    const fs::path folder = it->path();
    if (folder.filename().string().rfind(kSourceCopyPrefix, 0) != 0) continue;
    // Only a real folder of this user: never a link, nor another user's.
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) continue;
    if (OwnerIsAlive(folder)) continue;
    if (!fs::exists(folder / kOwnerFile) && RecentlyMade(folder)) continue;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
}

SourceCopy::SourceCopy(const std::string& backupPath, const std::function<void(const std::string&)>& onLine)
    : SourceCopy([&](const std::string& database) { RestoreGbakBackup(backupPath, database, onLine); }) {}

std::unique_ptr<SourceCopy> SourceCopy::CopyOf(const std::string& databasePath) {
  return std::unique_ptr<SourceCopy>(new SourceCopy([&](const std::string& database) {
    std::error_code error;
    fs::copy_file(databasePath, database, error);
    if (error) throw DataError("Cannot copy the source " + databasePath + ": " + error.message());
  }));
}

SourceCopy::SourceCopy(const std::function<void(const std::string& database)>& fill) {
  std::error_code error;
  std::string pattern = (fs::temp_directory_path(error) / (std::string(kSourceCopyPrefix) + "XXXXXX")).string();
  if (error || mkdtemp(pattern.data()) == nullptr) {
    throw DataError("Cannot make a temporary folder for the restored source: " + std::string(strerror(errno)));
  }
  folder_ = pattern;  // made by mkdtemp: this user's only (0700)
  database_ = (fs::path(folder_) / kDatabaseFile).string();
  try {
    std::ofstream owner(fs::path(folder_) / kOwnerFile);
    owner << getpid() << ' ' << StartTimeOf(getpid()) << '\n';
    if (!owner.flush()) throw DataError("Cannot write in the temporary folder " + folder_);
    fill(database_);
  } catch (...) {
    fs::remove_all(folder_, error);
    throw;
  }
}

SourceCopy::~SourceCopy() {
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

}  // namespace eleve
