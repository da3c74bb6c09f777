/*
 * Captures a table's family of files as bytes keyed by file name, puts a capture back, and judges
 * what is on disk against earlier captures. ReadFamily and RestoreFamily work on the disk, while
 * MatchFamily and DescribeFamily compare captures already in memory, so a state since overwritten
 * can still be judged. WholeTableProblems looks inside the files: it compares both readers'
 * records with the expected ones, then checks the primary and secondary indexes against the
 * table's blocks. Faults are returned as text, and an empty string means none was found.
 */
#include "FamilyState.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "common/AsciiCase.h"
#include "KeyedSamples.h"
#include "paradox/internal/ParadoxIndex.h"
#include "paradox/internal/ParadoxIndexTableFile.h"
#include "paradox/internal/TableFamily.h"
#include "paradox/ParadoxFormat.h"

namespace eleve {

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The block number closing each entry of a secondary index's record file,
// stored like a short field.
std::string StoredShort(uint16_t value) {
  // The top bit is flipped and the high byte goes first, so block 3 becomes 0x8003 and is stored
  // as the bytes 80 03.
  const uint16_t stored = value ^ 0x8000;
  return {static_cast<char>(stored >> 8), static_cast<char>(stored & 0xFF)};
}

// The index over a file names the file's blocks: first key, number, count.
std::string IndexNamesBlocks(const std::string& indexPath, const ParadoxIndexTableFile& indexed) {
  const std::string name = fs::path(indexPath).filename().string();
  std::vector<ParadoxIndexEntry> entries;
  // A failed load becomes text instead of an exception, so the caller keeps the faults it has
  // already gathered.
  try {
    entries = ParadoxPrimaryIndex::Load(indexPath).DataBlockEntries();
  } catch (const std::exception& error) {
    return name + " cannot be read: " + error.what() + "; ";
  }
  const std::vector<ParadoxIndexedBlock> blocks = indexed.IndexedBlocks();
  // Equal sizes must be settled first, because the loop below uses one position for both lists. It
  // also makes order count: entry i has to describe block i.
  if (entries.size() != blocks.size())
    return name + ": " + std::to_string(entries.size()) + " entries for " + std::to_string(blocks.size()) + " blocks; ";
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].block != blocks[i].number || entries[i].count != blocks[i].recordCount ||
        entries[i].key != blocks[i].firstKey)
      return name + ": entry " + std::to_string(i) + " differs from its block; ";
  return "";
}

// A secondary index's record file holds, for every table record, its indexed
// column, its key and the block holding it (in any order here), and its
// index names its blocks.
std::string SecondaryProblems(const ParadoxIndexTableFile& table, const fs::path& recordPath, const fs::path& indexPath) {
  const std::string name = recordPath.filename().string();
  ParadoxIndexTableFile records;
  try {
    records = ParadoxIndexTableFile::Load(recordPath.string());
  } catch (const std::exception& error) {
    return name + " cannot be read: " + error.what() + "; ";
  }
  const auto& fields = records.header.fields;
  std::vector<std::pair<int, int>> sources;  // offset and size in a table record
  // The last field is the block number, which is no column of the table, so it is left out.
  // Writing f + 1 on the left keeps the unsigned arithmetic from wrapping when there are no
  // fields.
  for (size_t f = 0; f + 1 < fields.size(); ++f) {
    const auto at = std::find_if(table.header.fields.begin(), table.header.fields.end(),
                                 [&](const ParadoxField& t) { return SameIgnoringAsciiCase(t.name, fields[f].name); });
    if (at == table.header.fields.end()) return name + " indexes a column the table does not have; ";
    sources.emplace_back(at->offset, at->size);
  }
  std::vector<std::string> expected, stored;
  for (const auto& block : table.blocks)
    for (const auto& record : block.records) {
      // The pieces are joined in the field order of the record file, so the bytes line up with a
      // stored entry. Columns of 10 and 4 bytes for a record in block 3 give 14 bytes followed by
      // 80 03.
      std::string entry;
      for (const auto& [offset, size] : sources) entry += record.substr(static_cast<size_t>(offset), static_cast<size_t>(size));
      expected.push_back(entry + StoredShort(block.number));
    }
  for (const auto& block : records.blocks) stored.insert(stored.end(), block.records.begin(), block.records.end());
  // Sorting drops the order but keeps duplicates, so an entry stored twice or missing still shows
  // as a difference.
  std::sort(expected.begin(), expected.end());
  std::sort(stored.begin(), stored.end());
  std::string problems;
  if (stored != expected)
    problems += name + ": " + std::to_string(stored.size()) + " entries that differ from the table's " +
                std::to_string(expected.size()) + " records; ";
  // Compared with the entries really stored, not with the table's records, so a wrong counter is
  // reported separately from wrong entries.
  if (records.header.numRecords != static_cast<int32_t>(stored.size()))
    problems += name + ": the header counts " + std::to_string(records.header.numRecords) + " entries; ";
  // The record file is itself made of blocks, so its index gets the same check as the table's
  // primary index.
  return problems + IndexNamesBlocks(indexPath.string(), records);
}

}  // namespace

FamilyFiles ReadFamily(const std::string& tablePath) {
  FamilyFiles files;
  for (const fs::path& member : TableFamily(tablePath))
    if (fs::is_regular_file(member)) files[member.filename().string()] = Bytes(member);
  return files;
}

void RestoreFamily(const std::string& tablePath, const FamilyFiles& files) {
  const fs::path folder = fs::path(tablePath).parent_path();
  // Files absent from the capture go first; the rest stay and are overwritten whole below.
  for (const fs::path& member : TableFamily(tablePath))
    if (!files.contains(member.filename().string())) fs::remove(member);
  for (const auto& [name, bytes] : files) {
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
}

FamilyMatch MatchFamily(const FamilyFiles& now, const FamilyFiles& before, const FamilyFiles& after,
                        bool commitRecordBeside) {
  // Old is tested first, so it is also the answer when before and after are identical.
  if (now == before) return FamilyMatch::Old;
  if (now == after) return FamilyMatch::New;
  if (!commitRecordBeside) return FamilyMatch::Neither;
  // A file that only the old state had may be gone, but each file of the new state must be present
  // in one version or the other.
  for (const auto& [name, bytes] : after)
    if (!now.contains(name)) return FamilyMatch::Neither;
  // With before A1 B1 and after A2 B2, finding A2 B1 beside a commit record is Renaming. A3 B1, or
  // a file name neither state knows, is Neither.
  for (const auto& [name, bytes] : now) {
    const bool old = before.contains(name) && before.at(name) == bytes;
    const bool fresh = after.contains(name) && after.at(name) == bytes;
    if (!old && !fresh) return FamilyMatch::Neither;
  }
  return FamilyMatch::Renaming;
}

std::string DescribeFamily(const FamilyFiles& now, const FamilyFiles& before, const FamilyFiles& after) {
  std::set<std::string> names;
  // Names come from all three captures, so a file that has vanished from now is still listed, as
  // missing.
  for (const auto* files : {&now, &before, &after})
    for (const auto& entry : *files) names.insert(entry.first);
  std::string text;
  for (const std::string& name : names) {
    const auto at = now.find(name);
    text += name + ": ";
    if (at == now.end()) {
      text += "missing";
    } else {
      const bool old = before.contains(name) && before.at(name) == at->second;
      const bool fresh = after.contains(name) && after.at(name) == at->second;
      text += old && fresh ? "as before and after" : old ? "as before" : fresh ? "as after" : "neither";
      text += " (" + std::to_string(at->second.size()) + " bytes)";
    }
    text += "; ";
  }
  return text;
}

std::string WholeTableProblems(const std::string& path, const TableSnapshot& expected) {
  std::string problems;
  TableSnapshot now;
  try {
    now = Snapshot(path);
  } catch (const std::exception& error) {
    return std::string("a reader refuses the table: ") + error.what();
  }
  if (now.ours != expected.ours) problems += "our reader sees other records; ";
  if (now.pxlib != expected.pxlib) problems += "pxlib sees other records; ";
  PrefixState state{};
  problems += CheckPrefix(path, expected, state);
  // CheckPrefix can find no fault in a table whose header lags its blocks, so both counts it puts
  // in state are compared here with the full number of records.
  if (state.counted != static_cast<int>(expected.ours.size()) || state.inBlocks != state.counted)
    problems += "the header counts " + std::to_string(state.counted) + " records, the blocks hold " +
                std::to_string(state.inBlocks) + "; ";

  ParadoxIndexTableFile table;
  try {
    table = ParadoxIndexTableFile::Load(path);
  } catch (const std::exception& error) {
    return problems + "the table cannot be read whole: " + error.what();
  }
  const std::string primary = SiblingOf(path, ".px");
  if (!primary.empty()) {
    problems += IndexNamesBlocks(primary, table);
    const std::string px = Bytes(primary);
    // The size is tested before the level byte is read, and pxlib is asked only about a one-level
    // index.
    if (px.size() > ParadoxOffset::IndexLevels && px[ParadoxOffset::IndexLevels] == 1 && !PxlibAcceptsIndex(path, primary))
      problems += "pxlib refuses the one-level primary index; ";
  }
  for (const fs::path& member : TableFamily(path)) {
    std::string ext = AsciiLowered(member.extension().string());
    // The dot counts as a character: .X06 passes, while .PX and .DB are too short.
    if (ext.size() != 4 || ext[1] != 'x') continue;
    std::string indexExt = member.extension().string();
    // The letter's case is kept, .X06 leading to .Y06 and .x06 to .y06, so the name also matches
    // where file names are case-sensitive.
    indexExt[1] = indexExt[1] == 'X' ? 'Y' : 'y';
    problems += SecondaryProblems(table, member, fs::path(member).replace_extension(indexExt));
  }
  return problems;
}

std::vector<std::string> OtherFiles(const std::string& folder, const FamilyFiles& names) {
  std::vector<std::string> others;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // The previous generation a run keeps beside the table is no leftover.
    if (name.find(".eleve-transfer-previous.") != std::string::npos) continue;
    if (!names.contains(name)) others.push_back(name);
  }
  // Directory order is unspecified, so sorting gives callers a stable list to compare and print.
  std::sort(others.begin(), others.end());
  return others;
}

}  // namespace eleve
