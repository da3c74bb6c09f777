#pragma once
// An open table file (the platform's file) closed with its object, with the
// positioned reads and writes the table engine uses, the flush that puts them
// on the disk, and the OS lock that keeps two of our runs from writing one
// table at once. Every write, truncate, rename and removal of the engine
// goes through here.

#include <cstdint>
#include <string>

#include "platform/File.h"

namespace eleve {

class ParadoxFile {
 public:
  // CreateNew makes a new file, refused when one of that name exists.
  enum class Mode { Read, ReadWrite, CreateNew };

  // DataError naming the path when the file cannot be opened or made.
  ParadoxFile(const std::string& path, Mode mode);
  ParadoxFile(const ParadoxFile&) = delete;
  ParadoxFile& operator=(const ParadoxFile&) = delete;

  const std::string& Path() const { return path_; }
  int64_t Size() const;

  // Exactly size bytes at offset, else DataError.
  void ReadAt(int64_t offset, void* buffer, size_t size) const;
  // Every byte of the file, else DataError.
  std::string ReadAll() const;
  // Plain write of every byte, else DataError.
  void WriteAt(int64_t offset, const void* buffer, size_t size);
  void Truncate(int64_t size);
  // The file's data and size on the disk (fdatasync), else DataError.
  void Flush();

  // Takes the exclusive lock of our runs without waiting; false when another
  // run (of this or another process) holds it. Released when the file closes.
  bool TryLock();
  // True while the path opened still names this file (see platform::File).
  bool StillAtPath() const { return file_.StillAt(path_); }

 private:
  std::string path_;
  platform::File file_;
};

// Flushes every file of the table's family (the table, its index and
// validity files), so that what was written survives a power cut.
void FlushTableFamily(const std::string& tablePath);

// Puts the file at from in the place of the file at to, on the disk; else
// DataError naming both.
void ReplaceTableFile(const std::string& from, const std::string& to);
// Gives the file at from a second name, to (which must not exist), in the
// same folder: a hard link. False, and nothing made, where the folder's file
// system has no hard links or refuses one (FAT, many network shares).
bool LinkTableFile(const std::string& from, const std::string& to);
// Removes the file at path (one already gone is no failure); else DataError.
void RemoveTableFile(const std::string& path);
// Puts a folder's entries on the disk; else DataError naming the folder.
void FlushTableFolder(const std::string& folder);

}  // namespace eleve
