#pragma once
// The crash tests' seams on the table engine's write path: a countdown that
// fails or stops the process at the N-th write, truncate, rename or removal,
// and a journal of every change and flush with the bytes written.

#include <cstdint>
#include <string>
#include <vector>

#include "paradox/internal/ParadoxWriteSeam.h"

namespace eleve {

// The exit status of a process stopped by the countdown.
constexpr int kStoppedAtWrite = 86;

class WriteCountdown : public ParadoxWriteSeam {
 public:
  enum class Action { Count, Fail, Stop };
  // Fail throws DataError before the at-th write or truncate, Stop ends the
  // process there (_exit, no destructor runs); Count only counts.
  WriteCountdown(Action action, int at) : action_(action), at_(at) {}
  int Seen() const { return seen_; }

  void BeforeWrite(const std::string& path, int64_t, const void*, size_t) override { Next(path); }
  void BeforeTruncate(const std::string& path, int64_t) override { Next(path); }
  void AfterFlush(const std::string&) override {}
  void BeforeRename(const std::string& from, const std::string&) override { Next(from); }
  void BeforeRemove(const std::string& path) override { Next(path); }
  bool BeforeLink(const std::string& from, const std::string&) override {
    Next(from);
    return links_;
  }
  // Refuses every hard link, as a FAT or network folder does: files are copied.
  void RefuseLinks() { links_ = false; }
  void AfterFolderFlush(const std::string&) override {}

 private:
  void Next(const std::string& path);
  Action action_;
  int at_;
  int seen_ = 0;
  bool links_ = true;
};

// One change the engine made to a file, in the order made.
struct JournalEntry {
  // FolderFlush: path is the folder whose entries reached the disk.
  enum class Kind { Write, Truncate, Flush, Rename, Remove, FolderFlush, Link } kind;
  std::string path;
  int64_t offset = 0;  // Write: where; Truncate: the new size
  std::string bytes;   // Write: the bytes; Rename, Link: the path the file takes
};

class WriteJournal : public ParadoxWriteSeam {
 public:
  const std::vector<JournalEntry>& Entries() const { return entries_; }

  void BeforeWrite(const std::string& path, int64_t offset, const void* bytes, size_t size) override;
  void BeforeTruncate(const std::string& path, int64_t size) override;
  void AfterFlush(const std::string& path) override;
  void BeforeRename(const std::string& from, const std::string& to) override;
  void BeforeRemove(const std::string& path) override;
  bool BeforeLink(const std::string& from, const std::string& to) override;
  void AfterFolderFlush(const std::string& folder) override;

 private:
  std::vector<JournalEntry> entries_;
};

// Installs a seam for the life of the object.
class SeamInstalled {
 public:
  explicit SeamInstalled(ParadoxWriteSeam& seam) { ParadoxWriteSeam::Install(&seam); }
  ~SeamInstalled() { ParadoxWriteSeam::Install(nullptr); }
  SeamInstalled(const SeamInstalled&) = delete;
  SeamInstalled& operator=(const SeamInstalled&) = delete;
};

}  // namespace eleve
