/*
 * Tests paths before a run, letting server databases through without looking at the disk.
 */
#include "FilePresence.h"

#include "platform/FileSystem.h"
#include "source/FirebirdPath.h"

namespace eleve {

bool FileExistsAt(const std::string& path) { return platform::IsRegularFile(path); }

bool SourceExistsAt(const std::string& path) {
  return IsServerDatabasePath(path) || FileExistsAt(path);
}

}  // namespace eleve
