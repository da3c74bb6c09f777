#include "paradox/internal/TableReplacement.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "common/AsciiCase.h"
#include "common/DataError.h"
#include "paradox/internal/ParadoxFile.h"
#include "paradox/internal/TableFamily.h"
#include "paradox/ParadoxFormat.h"
#include "paradox/ParadoxTable.h"
#include "platform/FileSystem.h"

namespace eleve {

namespace fs = std::filesystem;

namespace {

// Written after the base name of every file of ours beside a table: no
// program of the school names a file so, and nothing else is ever removed.
const char* const kNewMarker = ".eleve-transfer-new";
const char* const kPreviousMarker = ".eleve-transfer-previous";
// The previous generation's table while it is copied, where the folder
// makes no hard link: it takes its name once it is whole.
const char* const kKeepingMarker = ".eleve-transfer-keeping";
const char* const kCommitMarker = ".eleve-transfer-commit";
// The record's first and last lines; the renames, one a line, between them.
const std::string kRecordStart = "eleve-transfer table replacement\n";
const std::string kRecordEnd = "end\n";

std::string Folder(const std::string& path) {
  const fs::path parent = platform::PathFromUtf8(path).parent_path();
  return parent.empty() ? std::string(".") : platform::Utf8FromPath(parent);
}

std::string NameOf(const fs::path& path) { return platform::Utf8FromPath(path.filename()); }

std::string Beside(const std::string& tablePath, const std::string& name) {
  return platform::Utf8FromPath(platform::PathFromUtf8(Folder(tablePath)) / platform::PathFromUtf8(name));
}

std::string StemOf(const std::string& path) { return platform::Utf8FromPath(platform::PathFromUtf8(path).stem()); }

// The member name a file name of ours (marker after the base name) stands
// for, or empty when the name is none of ours for this table (stem compared
// without regard to case).
std::string MemberNameOf(const std::string& newName, const std::string& tableStem, const char* ourMarker = kNewMarker) {
  const fs::path name = platform::PathFromUtf8(newName);
  const std::string stem = platform::Utf8FromPath(name.stem());
  const std::string marker = ourMarker;
  if (stem.size() <= marker.size() || stem.compare(stem.size() - marker.size(), marker.size(), marker) != 0) return {};
  const std::string memberStem = stem.substr(0, stem.size() - marker.size());
  if (!SameIgnoringAsciiCase(memberStem, tableStem)) return {};
  return memberStem + platform::Utf8FromPath(name.extension());
}

// The files the engine reads or writes of a table's family: the table, its
// index files and its validity file.
bool EngineFile(const fs::path& member, const std::string& tablePath) {
  const std::string extension = platform::Utf8FromPath(member.extension());
  if (IsIndexExtension(extension) || AsciiLowered(extension) == ".val") return true;
  return SameIgnoringAsciiCase(NameOf(member), NameOf(platform::PathFromUtf8(tablePath)));
}

// The member's path with marker after its base name.
std::string MarkedPath(const std::string& memberPath, const char* marker) {
  const fs::path path = platform::PathFromUtf8(memberPath);
  fs::path name = path.stem();
  name += platform::PathFromUtf8(marker);
  name += path.extension();
  return platform::Utf8FromPath(path.parent_path() / name);
}

// The files of one family of ours beside the table (marker after the base
// name): regular files whose names are ours.
std::vector<std::string> MarkedFamilyFiles(const std::string& tablePath, const char* marker) {
  const std::string tableStem = StemOf(tablePath);
  std::vector<std::string> files;
  for (const auto& file : TableFamily(MarkedPath(tablePath, marker))) {
    const std::string path = platform::Utf8FromPath(file);
    if (!MemberNameOf(NameOf(file), tableStem, marker).empty() && platform::IsRegularFile(path)) files.push_back(path);
  }
  return files;
}

std::vector<std::string> NewFamilyFiles(const std::string& tablePath) { return MarkedFamilyFiles(tablePath, kNewMarker); }

// The bytes of the member that the new family starts from: a table or an
// index file's header (its size is the word at offset 2 of every Paradox
// file), a validity file whole.
std::string StartingBytes(const std::string& memberPath) {
  const ParadoxFile member(memberPath, ParadoxFile::Mode::Read);
  if (AsciiLowered(platform::Utf8FromPath(platform::PathFromUtf8(memberPath).extension())) == ".val") return member.ReadAll();
  // The header alone is read: the old table may hold a whole year's records.
  const int64_t size = member.Size();
  if (size < 4) throw DataError("The table " + memberPath + " is damaged or is no Paradox table");
  std::string bytes(4, '\0');
  member.ReadAt(0, bytes.data(), bytes.size());
  const size_t headerSize = static_cast<uint8_t>(bytes[2]) | (static_cast<uint8_t>(bytes[3]) << 8);
  bytes.resize(static_cast<size_t>(std::min<int64_t>(size, static_cast<int64_t>(headerSize))));
  member.ReadAt(0, bytes.data(), bytes.size());
  // A secondary index's record file is checked as a data file is: its
  // header alone counts no record and no block (its index, and the
  // table's, are rebuilt from their headers by emptying).
  const std::string extension = AsciiLowered(platform::Utf8FromPath(platform::PathFromUtf8(memberPath).extension()));
  if (extension.size() == 4 && extension[1] == 'x' && bytes.size() >= static_cast<size_t>(ParadoxOffset::DataHeader)) {
    for (int at = ParadoxOffset::NumRecords; at < ParadoxOffset::NumRecords + 4; ++at) bytes[static_cast<size_t>(at)] = 0;
    for (int at : {ParadoxOffset::UsedBlocks, ParadoxOffset::FileBlocks, ParadoxOffset::FirstBlock, ParadoxOffset::LastBlock,
                   ParadoxOffset::MaxBlocks, ParadoxOffset::FirstFreeBlock})
      bytes[static_cast<size_t>(at)] = bytes[static_cast<size_t>(at) + 1] = 0;
  }
  return bytes;
}

struct Rename {
  std::string from;  // new family's file name
  std::string to;    // the member it replaces
};

std::string RecordText(const std::vector<Rename>& renames) {
  std::string text = kRecordStart;
  for (const Rename& rename : renames) text += rename.from + "\t" + rename.to + "\n";
  return text + kRecordEnd;
}

// The renames of a complete record whose every name is of this table's new
// family and of the member it stands for; none otherwise (a record cut
// short, or one whose bytes the disk lost).
std::vector<Rename> CompleteRecord(const std::string& text, const std::string& tableStem) {
  if (text.size() < kRecordStart.size() + kRecordEnd.size() || text.compare(0, kRecordStart.size(), kRecordStart) != 0 ||
      text.compare(text.size() - kRecordEnd.size(), kRecordEnd.size(), kRecordEnd) != 0)
    return {};
  std::vector<Rename> renames;
  size_t at = kRecordStart.size();
  const size_t end = text.size() - kRecordEnd.size();
  while (at < end) {
    const size_t lineEnd = text.find('\n', at);
    const std::string line = text.substr(at, lineEnd - at);
    at = lineEnd + 1;
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) return {};
    Rename rename{line.substr(0, tab), line.substr(tab + 1)};
    const bool bare = rename.from.find_first_of("/\\") == std::string::npos && rename.to.find_first_of("/\\") == std::string::npos;
    if (!bare || rename.from.empty() || MemberNameOf(rename.from, tableStem) != rename.to) return {};
    renames.push_back(std::move(rename));
  }
  return renames;
}

std::string ReadRecord(const std::string& recordPath) {
  if (!platform::IsRegularFile(recordPath)) return {};
  return ParadoxFile(recordPath, ParadoxFile::Mode::Read).ReadAll();
}

// Raises DataError when another run holds the new family's table: it is
// writing it still.
void CheckNobodyWrites(const std::string& newTablePath) {
  if (!platform::IsRegularFile(newTablePath)) return;
  ParadoxFile file(newTablePath, ParadoxFile::Mode::ReadWrite);
  if (!file.TryLock()) throw DataError("The table " + newTablePath + " is in use by another transfer");
}

// Puts from in the place of to, over the old file still held open here;
// a system that replaces no file open elsewhere (Windows) refuses that, and
// the old file is let go (releaseOld) and the rename tried again at once.
void PutInPlace(const std::string& from, const std::string& to, const std::function<void()>& releaseOld) {
  try {
    ReplaceTableFile(from, to);
  } catch (const DataError&) {
    releaseOld();
    ReplaceTableFile(from, to);
  }
}

void RenameAll(const std::string& tablePath, const std::vector<Rename>& renames, size_t from,
               const std::function<void()>& releaseOld) {
  for (size_t i = from; i < renames.size(); ++i) {
    const std::string source = Beside(tablePath, renames[i].from);
    if (platform::IsRegularFile(source)) PutInPlace(source, Beside(tablePath, renames[i].to), releaseOld);
  }
}


// The table's own family as the previous generation keeps it: every regular
// file of the family, none of ours (the commit record bears the table's
// base name). The table itself comes last.
std::vector<std::string> OwnFamilyFiles(const std::string& tablePath) {
  std::vector<std::string> files;
  for (const auto& member : TableFamily(tablePath)) {
    const std::string path = platform::Utf8FromPath(member);
    if (NameOf(member).find(".eleve-transfer") != std::string::npos || !platform::IsRegularFile(path)) continue;
    if (SameIgnoringAsciiCase(NameOf(member), NameOf(platform::PathFromUtf8(tablePath)))) continue;
    files.push_back(path);
  }
  files.push_back(tablePath);
  return files;
}

// The previous generation's table and the rest of its files: the table's
// name is the generation's presence, made last and removed first.
std::string PreviousTable(const std::string& tablePath) { return MarkedPath(tablePath, kPreviousMarker); }
bool PreviousPresent(const std::string& tablePath) { return platform::IsRegularFile(PreviousTable(tablePath)); }

// Removes the previous generation: its table first, so that what a stop
// leaves of it is no generation at all, then the rest, and a copy under way.
// The table's removal reaches the disk before the others', so that a power
// cut cannot keep the table without the rest.
void RemovePreviousGeneration(const std::string& tablePath) {
  bool removed = false;
  for (const std::string& file : {PreviousTable(tablePath), MarkedPath(tablePath, kKeepingMarker)}) {
    if (!platform::IsRegularFile(file)) continue;
    RemoveTableFile(file);
    removed = true;
  }
  if (removed) FlushTableFolder(Folder(tablePath));
  removed = false;
  for (const std::string& file : MarkedFamilyFiles(tablePath, kPreviousMarker)) {
    RemoveTableFile(file);
    removed = true;
  }
  if (removed) FlushTableFolder(Folder(tablePath));
}

// Gives the file at from a second name, to: a hard link, where the folder's
// file system has them; else a copy on the disk. A copy of the table is
// made under a name of ours and takes its name whole.
void KeepUnder(const std::string& from, const std::string& to, bool isTable, const std::string& tablePath) {
  if (LinkTableFile(from, to)) return;
  const std::string copyPath = isTable ? MarkedPath(tablePath, kKeepingMarker) : to;
  {
    const std::string bytes = ParadoxFile(from, ParadoxFile::Mode::Read).ReadAll();
    ParadoxFile copy(copyPath, ParadoxFile::Mode::CreateNew);
    copy.WriteAt(0, bytes.data(), bytes.size());
    copy.Flush();
  }
  std::string error;
  if (!platform::CopyOwnerAndMode(from, copyPath, error))
    throw DataError("Cannot give " + copyPath + " the permissions of " + from + ": " + error);
  if (isTable) ReplaceTableFile(copyPath, to);
}

// Keeps the table's family, as it is, as the previous generation, in the
// place of the one there: that one goes first (its table first), then every
// file of the family is kept, the table last, and the folder is flushed. A
// failure removes what was made.
void KeepPreviousGeneration(const std::string& tablePath) {
  try {
    RemovePreviousGeneration(tablePath);
    // The other files' names reach the disk before the table's: a power cut
    // cannot keep the table without the rest.
    for (const std::string& member : OwnFamilyFiles(tablePath)) {
      if (member == tablePath) FlushTableFolder(Folder(tablePath));
      KeepUnder(member, MarkedPath(member, kPreviousMarker), member == tablePath, tablePath);
    }
    FlushTableFolder(Folder(tablePath));
  } catch (...) {
    try {
      RemovePreviousGeneration(tablePath);
    } catch (...) {  // the failure under way is the one the user sees; the next start removes the rest
    }
    throw;
  }
}

// Under a commit record: whether the replacement has kept the previous
// generation. A run's removes the one before before its record is written,
// so a previous table there is its own; a restore's keeps the one before
// until after, as its new family, so while the new table is still under its
// own name and holds the same bytes as the previous table, the previous
// generation is still the one before.
bool PreviousKeptFor(const std::string& tablePath, const std::string& newTable) {
  if (!PreviousPresent(tablePath)) return false;
  if (!platform::IsRegularFile(newTable)) return true;
  return ParadoxFile(newTable, ParadoxFile::Mode::Read).ReadAll() !=
         ParadoxFile(PreviousTable(tablePath), ParadoxFile::Mode::Read).ReadAll();
}

// The engine's files of the table's family that no rename of the record put
// in place: a restored generation lacked them (a secondary index made since).
// The previous generation keeps them.
void RemoveMembersNotReplaced(const std::string& tablePath, const std::vector<Rename>& renames) {
  bool removed = false;
  for (const auto& member : TableFamily(tablePath)) {
    const std::string name = NameOf(member);
    if (name.find(".eleve-transfer") != std::string::npos || !EngineFile(member, tablePath)) continue;
    bool replaced = false;
    for (const Rename& rename : renames) replaced = replaced || SameIgnoringAsciiCase(rename.to, name);
    if (replaced) continue;
    RemoveTableFile(platform::Utf8FromPath(member));
    removed = true;
  }
  if (removed) FlushTableFolder(Folder(tablePath));
}

}  // namespace

std::string NewFamilyPath(const std::string& memberPath) { return MarkedPath(memberPath, kNewMarker); }

std::string PreviousFamilyPath(const std::string& memberPath) { return MarkedPath(memberPath, kPreviousMarker); }

std::string CommitRecordPath(const std::string& tablePath) {
  return Beside(tablePath, StemOf(tablePath) + kCommitMarker);
}

std::string MakeNewFamily(const std::string& tablePath) {
  try {
    for (const auto& member : TableFamily(tablePath)) {
      if (!EngineFile(member, tablePath)) continue;
      const std::string memberPath = platform::Utf8FromPath(member);
      const std::string bytes = StartingBytes(memberPath);
      const std::string newPath = NewFamilyPath(memberPath);
      std::unique_ptr<ParadoxFile> made;
      try {
        made = std::make_unique<ParadoxFile>(newPath, ParadoxFile::Mode::CreateNew);
      } catch (const DataError& refused) {
        throw TargetFolderNotWritable(Folder(tablePath), refused.what());
      }
      made->WriteAt(0, bytes.data(), bytes.size());
      std::string error;
      if (!platform::CopyOwnerAndMode(memberPath, newPath, error))
        throw DataError("Cannot give " + newPath + " the permissions of " + memberPath + ": " + error);
    }
  } catch (...) {
    try {
      RemoveNewFamily(tablePath);
    } catch (...) {  // the failure under way is the one the user sees; the next start removes the rest
    }
    throw;
  }
  return NewFamilyPath(tablePath);
}

namespace {

// CommitNewFamily's steps; restoring: the new family was made from the
// previous generation, which stays until the record is on the disk.
void CommitFamily(const std::string& tablePath, const std::function<void()>& releaseOld, bool restoring) {
  const std::string newTable = NewFamilyPath(tablePath);
  const std::string tableStem = StemOf(tablePath);
  // The table first: it is the file every reader opens.
  std::vector<Rename> renames;
  for (const std::string& file : NewFamilyFiles(tablePath)) {
    const std::string from = NameOf(platform::PathFromUtf8(file));
    Rename rename{from, MemberNameOf(from, tableStem)};
    if (SameIgnoringAsciiCase(from, NameOf(platform::PathFromUtf8(newTable)))) renames.insert(renames.begin(), rename);
    else renames.push_back(rename);
  }
  if (renames.empty() || !SameIgnoringAsciiCase(renames.front().from, NameOf(platform::PathFromUtf8(newTable))))
    throw DataError("The table " + newTable + " is missing");
  // The new family, and the names it was made under, on the disk before a
  // record can call for them.
  FlushTableFamily(newTable);
  const std::string folder = Folder(tablePath);
  FlushTableFolder(folder);
  // A run's previous generation goes before its record is written: under a
  // record, a previous table is then the one this replacement kept.
  if (!restoring) RemovePreviousGeneration(tablePath);
  const std::string recordPath = CommitRecordPath(tablePath);
  {
    const std::string text = RecordText(renames);
    ParadoxFile record(recordPath, ParadoxFile::Mode::CreateNew);
    record.WriteAt(0, text.data(), text.size());
    record.Flush();
  }
  FlushTableFolder(folder);
  try {
    // The table about to be replaced, kept whole and on the disk in the
    // previous generation's place before the first rename; until then the
    // next start keeps it anew.
    KeepPreviousGeneration(tablePath);
    PutInPlace(Beside(tablePath, renames.front().from), tablePath, releaseOld);
  } catch (...) {
    // Nothing was put in place: the record goes, the old table stays.
    try {
      RemoveTableFile(recordPath);
      FlushTableFolder(folder);
    } catch (...) {  // the next start finds the record and completes the replacement
    }
    throw;
  }
  // The renames follow one another with no flush between them, so that a
  // reader meets a family of old and new files for as short a time as can
  // be; the folder is flushed once they are all done, before the record goes.
  RenameAll(tablePath, renames, 1, releaseOld);
  FlushTableFolder(folder);
  RemoveMembersNotReplaced(tablePath, renames);
  RemoveTableFile(recordPath);
  FlushTableFolder(folder);
}

}  // namespace

void CommitNewFamily(const std::string& tablePath, const std::function<void()>& releaseOld) {
  CommitFamily(tablePath, releaseOld, false);
}

bool CommitRecordPresent(const std::string& tablePath) { return platform::IsRegularFile(CommitRecordPath(tablePath)); }

void RemoveNewFamily(const std::string& tablePath) {
  bool removed = false;
  for (const std::string& file : NewFamilyFiles(tablePath)) {
    RemoveTableFile(file);
    removed = true;
  }
  if (CommitRecordPresent(tablePath)) {
    RemoveTableFile(CommitRecordPath(tablePath));
    removed = true;
  }
  if (removed) FlushTableFolder(Folder(tablePath));
}

bool PreviousFamilyPresent(const std::string& tablePath) { return PreviousPresent(tablePath); }

namespace {

// After an exchange failed before the first rename, with the previous
// generation gone: its files, which are the new family's, take its names
// again (the table last).
void GiveBackPreviousGeneration(const std::string& tablePath) {
  RemovePreviousGeneration(tablePath);
  const std::string tableStem = StemOf(tablePath);
  std::vector<std::string> files = NewFamilyFiles(tablePath);
  std::stable_partition(files.begin(), files.end(), [&](const std::string& file) {
    return !SameIgnoringAsciiCase(NameOf(platform::PathFromUtf8(file)), NameOf(platform::PathFromUtf8(NewFamilyPath(tablePath))));
  });
  for (const std::string& file : files)
    ReplaceTableFile(file, PreviousFamilyPath(Beside(tablePath, MemberNameOf(NameOf(platform::PathFromUtf8(file)), tableStem))));
  FlushTableFolder(Folder(tablePath));
}

}  // namespace

void RestorePreviousGeneration(const std::string& tablePath, const std::function<void()>& releaseOld) {
  if (!PreviousPresent(tablePath)) throw DataError("The table " + tablePath + " has no previous generation");
  RemoveNewFamily(tablePath);
  const std::string tableStem = StemOf(tablePath);
  try {
    for (const std::string& file : MarkedFamilyFiles(tablePath, kPreviousMarker)) {
      const std::string member = Beside(tablePath, MemberNameOf(NameOf(platform::PathFromUtf8(file)), tableStem, kPreviousMarker));
      KeepUnder(file, NewFamilyPath(member), false, tablePath);
    }
    CommitFamily(tablePath, releaseOld, true);
  } catch (...) {
    try {
      if (!CommitRecordPresent(tablePath)) {
        if (!PreviousPresent(tablePath)) GiveBackPreviousGeneration(tablePath);
        RemoveNewFamily(tablePath);
      }
    } catch (...) {  // the failure under way is the one the user sees
    }
    throw;
  }
}

void CheckNoReplacementUnderWay(const std::string& tablePath) { CheckNobodyWrites(NewFamilyPath(tablePath)); }

bool SettleReplacement(const std::string& tablePath, const std::function<void()>& releaseOld) {
  const std::string recordPath = CommitRecordPath(tablePath);
  const bool hasRecord = platform::IsRegularFile(recordPath);
  if (!hasRecord && NewFamilyFiles(tablePath).empty()) return false;
  CheckNobodyWrites(NewFamilyPath(tablePath));
  const std::vector<Rename> renames = hasRecord ? CompleteRecord(ReadRecord(recordPath), StemOf(tablePath))
                                                : std::vector<Rename>{};
  if (renames.empty()) {
    RemoveNewFamily(tablePath);
    // A previous generation a stop left in part is none.
    if (!PreviousPresent(tablePath)) RemovePreviousGeneration(tablePath);
    return false;
  }
  // No file is renamed before the previous generation is kept whole and on
  // the disk, so while it is not, the table's family is the old one still,
  // and it is kept now.
  if (!PreviousKeptFor(tablePath, Beside(tablePath, renames.front().from))) KeepPreviousGeneration(tablePath);
  // A file whose new name is gone was put in place before the stop.
  RenameAll(tablePath, renames, 0, releaseOld);
  FlushTableFolder(Folder(tablePath));
  RemoveMembersNotReplaced(tablePath, renames);
  RemoveTableFile(recordPath);
  FlushTableFolder(Folder(tablePath));
  RemoveNewFamily(tablePath);
  return true;
}

}  // namespace eleve
