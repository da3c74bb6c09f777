#pragma once
// A gbak backup given as the source, restored into a private temporary
// database that lives for one start request and its run; or, for a check,
// a plain copy of a database file, since attaching writes to the file that
// the engine attaches to. Each copy sits in a folder of its own that names
// its process, so that a copy left behind by a process that was killed is
// found and removed by the next start.

#include <functional>
#include <memory>
#include <string>

namespace eleve {

class SourceCopy {
 public:
  // Makes the private folder and restores the backup there (the backup is
  // only read). onLine sees each line the restore reports. Raises DataError
  // when the restore fails; the folder is removed first.
  SourceCopy(const std::string& backupPath, const std::function<void(const std::string&)>& onLine = {});
  // The database file at databasePath copied as it is (it is only read).
  static std::unique_ptr<SourceCopy> CopyOf(const std::string& databasePath);
  // Removes the folder with the copy. The copy must be closed by then.
  ~SourceCopy();
  SourceCopy(const SourceCopy&) = delete;
  SourceCopy& operator=(const SourceCopy&) = delete;

  const std::string& DatabasePath() const { return database_; }

 private:
  // Makes the private folder, then fill writes the database file there.
  explicit SourceCopy(const std::function<void(const std::string& database)>& fill);

  std::string folder_;
  std::string database_;
};

// Removes the copy folders, in the temporary folder, of processes that have
// ended: the folders of this user whose process is gone (or is another one
// under the same number). Never throws.
void RemoveLeftoverSourceCopies();

// The name every copy folder starts with, in the system's temporary folder.
extern const char* const kSourceCopyPrefix;

}  // namespace eleve
