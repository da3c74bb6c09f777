#pragma once
// Test builds only (ELEVE_WRITE_SEAM): an observer that sees every write,
// truncate, flush, rename and removal of the table engine just before it
// reaches the disk, so a test can fail or stop the process at any one of
// them, or keep a journal.

#include <cstddef>
#include <cstdint>
#include <string>

namespace eleve {

class ParadoxWriteSeam {
 public:
  virtual ~ParadoxWriteSeam() = default;
  // Before a write or truncate; may throw (the write then fails) or end the process.
  virtual void BeforeWrite(const std::string& path, int64_t offset, const void* bytes, size_t size) = 0;
  virtual void BeforeTruncate(const std::string& path, int64_t size) = 0;
  // After the file's data reached the disk.
  virtual void AfterFlush(const std::string& path) = 0;
  // Before a file is put in the place of another (to), or removed; may throw
  // (nothing is done then) or end the process.
  virtual void BeforeRename(const std::string& from, const std::string& to) = 0;
  virtual void BeforeRemove(const std::string& path) = 0;
  // Before a file is given a second name (a hard link); may throw or end the
  // process as BeforeRename, or answer false to refuse it as a file system
  // without hard links does. Seams that keep no count of links need not see it.
  virtual bool BeforeLink(const std::string& from, const std::string& to) {
    (void)from;
    (void)to;
    return true;
  }
  // After a folder's entries (names made, renamed, removed) reached the disk.
  virtual void AfterFolderFlush(const std::string& folder) = 0;

#ifdef ELEVE_WRITE_SEAM
  // The seam the engine calls, or none; the test owns it and removes it.
  static void Install(ParadoxWriteSeam* seam);
  static ParadoxWriteSeam* Installed();
#endif
};

}  // namespace eleve
