/*
 * Receives the table engine's announcements of its changes: the countdown numbers them until the
 * one it must fail or stop at, and the journal appends each to one list in the order they come.
 * Paths are stored in one spelling because the power cut test matches a flush to its writes by
 * comparing strings.
 */
#include "WriteSeams.h"

#include <unistd.h>

#include <filesystem>

#include "common/DataError.h"

namespace eleve {

namespace {
// One spelling per file, whichever path the engine opened it by.
std::string SamePath(const std::string& path) { return std::filesystem::weakly_canonical(path).string(); }
}  // namespace

void WriteCountdown::Next(const std::string& path) {
  ++seen_;
  // Acts on one call only: with at_ 3 the first two pass, the third throws or exits, and a fourth
  // would pass again.
  if (seen_ != at_ || action_ == Action::Count) return;
  if (action_ == Action::Stop) _exit(kStoppedAtWrite);
  throw DataError("Cannot write the table " + path + ": injected failure");
}

void WriteJournal::BeforeWrite(const std::string& path, int64_t offset, const void* bytes, size_t size) {
  // Copies the bytes, zeros included, so the entry does not depend on the caller's buffer
  // afterwards.
  entries_.push_back({JournalEntry::Kind::Write, SamePath(path), offset,
                      std::string(static_cast<const char*>(bytes), size)});
}

void WriteJournal::BeforeTruncate(const std::string& path, int64_t size) {
  entries_.push_back({JournalEntry::Kind::Truncate, SamePath(path), size, {}});
}

void WriteJournal::AfterFlush(const std::string& path) {
  entries_.push_back({JournalEntry::Kind::Flush, SamePath(path), 0, {}});
}

void WriteJournal::BeforeRename(const std::string& from, const std::string& to) {
  entries_.push_back({JournalEntry::Kind::Rename, SamePath(from), 0, SamePath(to)});
}

bool WriteJournal::BeforeLink(const std::string& from, const std::string& to) {
  entries_.push_back({JournalEntry::Kind::Link, SamePath(from), 0, SamePath(to)});
  return true;
}

void WriteJournal::BeforeRemove(const std::string& path) {
  entries_.push_back({JournalEntry::Kind::Remove, SamePath(path), 0, {}});
}

void WriteJournal::AfterFolderFlush(const std::string& folder) {
  entries_.push_back({JournalEntry::Kind::FolderFlush, SamePath(folder), 0, {}});
}

}  // namespace eleve
