#include "FilePresence.h"

#include <filesystem>
#include <system_error>

#include "source/FirebirdPath.h"

namespace eleve {

bool FileExistsAt(const std::string& path) {
  if (path.empty()) return false;
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  return !error && std::filesystem::is_regular_file(status);
}

bool SourceExistsAt(const std::string& path) {
  return IsServerDatabasePath(path) || FileExistsAt(path);
}

}  // namespace eleve
