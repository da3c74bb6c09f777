#include "SourceCopy.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "common/DataError.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "source/FirebirdRestore.h"

namespace eleve {

const char* const kSourceCopyPrefix = "eleve-source-copy-";

namespace {

namespace fs = std::filesystem;

constexpr const char* kOwnerFile = "owner";
constexpr const char* kDatabaseFile = "source.fdb";

// The owner record holds the process number and the moment the process
// started, so that a later process that got the same number is not taken
// for the owner.
bool OwnerIsAlive(const fs::path& folder) {
  std::ifstream owner(folder / kOwnerFile);
  platform::ProcessStamp stamp;
  if (!(owner >> stamp.number >> stamp.started)) return false;
  return platform::IsRunning(stamp);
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
    if (platform::Utf8FromPath(folder.filename()).rfind(kSourceCopyPrefix, 0) != 0) continue;
    // Only a real folder of this user: never a link, nor another user's.
    if (!platform::IsOwnPrivateFolder(platform::Utf8FromPath(folder))) continue;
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
    fs::copy_file(platform::PathFromUtf8(databasePath), platform::PathFromUtf8(database), error);
    if (error) throw DataError("Cannot copy the source " + databasePath + ": " + error.message());
  }));
}

SourceCopy::SourceCopy(const std::function<void(const std::string& database)>& fill) {
  std::string why;
  folder_ = platform::MakePrivateTempFolder(kSourceCopyPrefix, why);
  if (folder_.empty()) throw DataError("Cannot make a temporary folder for the restored source: " + why);
  const fs::path folder = platform::PathFromUtf8(folder_);
  database_ = platform::Utf8FromPath(folder / kDatabaseFile);
  std::error_code error;
  try {
    const platform::ProcessStamp self = platform::CurrentProcess();
    std::ofstream owner(folder / kOwnerFile);
    owner << self.number << ' ' << self.started << '\n';
    if (!owner.flush()) throw DataError("Cannot write in the temporary folder " + folder_);
    fill(database_);
  } catch (...) {
    fs::remove_all(folder, error);
    throw;
  }
}

SourceCopy::~SourceCopy() {
  std::error_code ignored;
  fs::remove_all(platform::PathFromUtf8(folder_), ignored);
}

}  // namespace eleve
