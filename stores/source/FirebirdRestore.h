#pragma once
// gbak backups of a database: told by their first bytes (whatever the file's
// name), and restored by the embedded engine's own service manager (no
// server, no external program) into a new database file.

#include <functional>
#include <string>

namespace eleve {

// True when the file at path starts as every gbak backup starts: the backup
// record with its format version. False for a missing or unreadable file.
bool IsGbakBackup(const std::string& path);

// Restores the backup at backupPath into a new database at databasePath,
// which must not exist. The backup is only read. onLine sees each line the
// restore reports as it goes (a sign of life; may be empty). Raises DataError
// "Cannot restore the backup <path>: <reason>" when the backup is cut,
// damaged or not a backup; a partly made database may then be left behind.
void RestoreGbakBackup(const std::string& backupPath, const std::string& databasePath,
                       const std::function<void(const std::string&)>& onLine = {});

}  // namespace eleve
