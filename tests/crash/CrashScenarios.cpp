/*
 * Makes tables in temporary folders, runs an operation on them and judges what is on the disk
 * after that operation was stopped or failed. A scenario pairs a table maker with what
 * RunOperation does, and ReferenceStates runs it undisturbed, taking a TableState through
 * afterStep at each step. CheckOneOfStates or CheckReplacedState compares a stopped table with
 * those states, and CheckNextRun then opens, empties and refills it. CheckNextRun changes the
 * files, so it has to come after the other check. The checks build up their findings as text, and
 * an empty string means that everything held.
 */
#include "CrashScenarios.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "KeyedSamples.h"
#include "paradox/ParadoxCreate.h"
#include "paradox/ParadoxFormat.h"
#include "paradox/internal/ParadoxIndex.h"
#include "paradox/internal/ParadoxIndexTableFile.h"
#include "paradox/internal/TableReplacement.h"
#include "paradox/ParadoxReader.h"
#include "paradox/ParadoxTable.h"
#include "PxlibTable.h"
#include "SampleTarget.h"

namespace eleve {

namespace fs = std::filesystem;

namespace {

// The sample student table with stale rows, then records 1..count posted.
std::string StudentTable(const TempDir& dir, bool keyed, int count) {
  const std::string path = dir.File("ELEVE.DB");
  SampleTargetOptions options;
  options.keyed = keyed;
  WriteSampleTarget(path, options);
  ParadoxTable table;
  table.SetTableName(path);
  table.Open();
  for (int id = 1; id <= count; ++id) PostRecord(table, path, id);
  table.Close();
  return path;
}

// A keyed table of 1 KiB blocks holding records 0, 10, 20 ... 1990 in key
// order: every block full, so a record between two keys splits one.
std::string SmallKeyedTable(const TempDir& dir) {
  const std::string path = dir.File("KEYED.DB");
  ParadoxCreateOptions options;
  options.sortOrder = "ascii";
  options.sortOrderId = 0;
  options.keyFields = 1;
  options.blockSize = 1024;
  options.indexBlockSize = 1024;
  CreateParadoxTable(path, {{"Code", ParadoxType::Alpha, 12}, {"Rank", ParadoxType::Long, 0}, {"Mark", ParadoxType::Number, 0}}, options);
  ParadoxTable table;
  table.SetTableName(path);
  table.Open();
  // Steps of ten leave gaps between the keys: the splitting scenario's 5 and 15 fall into such
  // gaps, while its 2005 comes after the last key, 1990.
  for (int id = 0; id < 200; ++id) PostRecord(table, path, id * 10);
  table.Close();
  return path;
}

// A real sample with secondary indexes, emptied and given records 1..30.
std::string TableWithSecondaryIndexes(const TempDir& dir) {
  const std::string path = CopyFamily("joins/C.DB", dir);
  ParadoxTable table;
  table.SetTableName(path);
  table.EmptyTable();
  table.Open();
  // Numbers 1 to 30 leave 31, 32 and 33, which the scenarios post, as new records.
  for (int id = 1; id <= 30; ++id) PostRecord(table, path, id);
  table.Close();
  return path;
}

// The header's fields and their names, read once per table.
struct RecordLayout {
  // Both lists are in column order: Fill takes the type from fields[c] and the name from names[c]
  // with the same c.
  std::vector<ParadoxField> fields;
  std::vector<std::string> names;
  explicit RecordLayout(const std::string& path) {
    const ParadoxReader reader(path);
    fields = reader.Header().fields;
    names = reader.FieldNames();
  }
};

// Fills the record Append has begun; the caller still has to Post it. Column 0 carries the id and
// the others a small repeating value: id 31 gives "K000031" or 31 in the first column, then "b"
// (31 % 5 = 1) in text columns and 4 (31 % 9) in numeric ones.
void Fill(ParadoxTable& table, const RecordLayout& layout, int id) {
  for (size_t c = 0; c < layout.fields.size(); ++c) {
    const ParadoxField& field = layout.fields[c];
    const bool first = c == 0;
    switch (field.type) {
      case ParadoxType::Alpha: {
        char text[16];
        // The zero padding makes text order follow number order up to 999999: "K000005" sorts
        // before "K000010".
        std::snprintf(text, sizeof text, "K%06d", id);
        std::string value = first ? text : std::string(1, static_cast<char>('a' + id % 5));
        // Cut to the column's width. A first column needs at least seven characters to keep ids
        // apart: at five, 31 and 32 would both become "K0000".
        value.resize(std::min(value.size(), static_cast<size_t>(field.size)));
        table.FieldByName(layout.names[c]).SetAsString(value);
        break;
      }
      case ParadoxType::Short:
      case ParadoxType::Long:
      case ParadoxType::Number:
      case ParadoxType::Money:
        table.FieldByName(layout.names[c]).SetAsInteger(first ? id : id % 9);
        break;
      default:
        break;  // dates, blobs and the rest stay blank
    }
  }
}

// Reads the header from the disk on each call, so a file ParadoxReader refuses throws here as
// well.
bool IsKeyed(const std::string& path) { return ParadoxReader(path).Header().fileType == 0; }

// The primary index beside a keyed table names its blocks, as the BDE checks.
std::string IndexProblems(const std::string& path) {
  // Pairs the i-th index entry with the i-th data block and reports the first difference in block
  // number, record count or first key. An index that cannot be read becomes text too, and each
  // message ends in "; " so that callers can string several together.
  std::vector<ParadoxIndexEntry> entries;
  std::vector<ParadoxIndexedBlock> blocks;
  try {
    blocks = ParadoxIndexTableFile::Load(path).IndexedBlocks();
    entries = ParadoxPrimaryIndex::Load(SiblingOf(path, ".px")).DataBlockEntries();
  } catch (const std::exception& error) {
    return std::string("the index cannot be read: ") + error.what() + "; ";
  }
  // The loop below uses one subscript for both lists, so their lengths must agree first.
  if (entries.size() != blocks.size())
    return std::to_string(entries.size()) + " index entries for " + std::to_string(blocks.size()) + " blocks; ";
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].block != blocks[i].number || entries[i].count != blocks[i].recordCount ||
        entries[i].key != blocks[i].firstKey)
      return "index entry " + std::to_string(i) + " differs from its data block; ";
  return "";
}

// Gives counts only: two tables of equal size but different records are described alike, so a
// message can show the same numbers on both sides.
std::string Described(const TableSnapshot& s) {
  return std::to_string(s.ours.size()) + " records (pxlib " + std::to_string(s.pxlib.size()) + ")";
}

}  // namespace

const std::vector<CrashScenario>& CrashScenarios() {
  // The values stand in the order of CrashScenario's members, with replaces left false where it is
  // not given. Counts are picked for where the first post lands: 5 stale rows and 9 records make
  // 14, a full block, so record 100 has to start a new one.
  static const std::vector<CrashScenario> scenarios = {
      {"Emptying", false, [](const TempDir& d) { return StudentTable(d, false, 40); }, true, {}},
      {"EmptyingKeyed", false, [](const TempDir& d) { return StudentTable(d, true, 40); }, true, {}},
      // 14 records fill a block of the student table; 5 stale rows + 3 leave room.
      {"UnkeyedPostIntoTheLastBlock", false, [](const TempDir& d) { return StudentTable(d, false, 3); }, false, {100, 101}},
      {"UnkeyedPostStartingABlock", false, [](const TempDir& d) { return StudentTable(d, false, 9); }, false, {100, 101}},
      {"KeyedPostSplittingABlock", false, SmallKeyedTable, false, {5, 15, 2005}},
      {"PostWithSecondaryIndexes", true, TableWithSecondaryIndexes, false, {31, 32, 33}},
      {"FirstPostAfterEmptying", false, [](const TempDir& d) { return StudentTable(d, false, 40); }, true, {1, 2}},
      {"FirstPostAfterEmptyingKeyed", false, [](const TempDir& d) { return StudentTable(d, true, 40); }, true, {1, 2}},
      {"Replacing", false, [](const TempDir& d) { return StudentTable(d, false, 40); }, true, {1, 2, 3}, true},
      {"ReplacingKeyed", false, [](const TempDir& d) { return StudentTable(d, true, 40); }, true, {1, 2, 3}, true},
      {"ReplacingWithSecondaryIndexes", true, TableWithSecondaryIndexes, true, {31, 32, 33}, true},
  };
  return scenarios;
}

void PostRecord(ParadoxTable& table, const std::string& path, int id) {
  table.Append();
  // The layout is read from the file again for every record, which suits building a table;
  // RunOperation reads it once instead.
  Fill(table, RecordLayout(path), id);
  table.Post();
}

void RunOperation(const CrashScenario& scenario, const std::string& path, const std::function<void()>& afterStep) {
  ParadoxTable table;
  table.SetTableName(path);
  // This branch returns by itself and does not look at emptiesFirst: the new family takes the
  // place of an emptied table. The order matters: the table is held before it is checked, and the
  // posts go between BeginReplacement and CommitReplacement.
  if (scenario.replaces) {
    table.Hold();
    table.CheckBeforeEmptying();
    table.BeginReplacement();
    // The path still names the old table here, and the posts to the new family are filled by its
    // columns.
    const RecordLayout layout(path);
    table.Open();
    for (int id : scenario.posted) {
      table.Append();
      Fill(table, layout, id);
      table.Post();
    }
    table.CommitReplacement();
    // Called only now because the steps before the commit are not meant to show at the table's
    // name, which leaves two states in all.
    if (afterStep) afterStep();
    return;
  }
  if (scenario.emptiesFirst) {
    table.CheckBeforeEmptying();
    table.EmptyTable();
    if (afterStep) afterStep();
  }
  // Read once emptying has put the counters right: a power cut may have left
  // counters that only emptying accepts.
  const RecordLayout layout(path);
  table.Open();
  for (int id : scenario.posted) {
    table.Append();
    Fill(table, layout, id);
    table.Post();
    // ReferenceStates reads the files from here while the table is still open and not yet flushed,
    // so a Post must leave its changes where another reader finds them.
    if (afterStep) afterStep();
  }
  // Flushing and closing get no afterStep: they are not meant to make a state of their own.
  table.FlushBuffers();
  table.Close();
}

TableSnapshot SortedSnapshot(const std::string& path) {
  TableSnapshot snapshot = Snapshot(path);
  // Each list is sorted by itself. CheckOneOfStates sorts its own rows the same way before
  // comparing, and its std::includes needs both ranges in this order.
  std::sort(snapshot.ours.begin(), snapshot.ours.end());
  std::sort(snapshot.pxlib.begin(), snapshot.pxlib.end());
  return snapshot;
}

TableState StateOf(const std::string& path) {
  TableState state;
  // Sets only the snapshot part. For an unkeyed table primaryIndex stays empty, so comparing the
  // index bytes of two such states always finds them equal.
  static_cast<TableSnapshot&>(state) = SortedSnapshot(path);
  if (IsKeyed(path)) state.primaryIndex = FileText(SiblingOf(path, ".px"));
  return state;
}

std::vector<TableState> ReferenceStates(const CrashScenario& scenario) {
  TempDir dir;
  const std::string path = scenario.make(dir);
  // The position in the list has meaning: index 0 is the untouched table and k - 1 is the step
  // before k. Emptying and then posting {1, 2} gives four states: before, emptied, one record, two
  // records.
  std::vector<TableState> states = {StateOf(path)};
  RunOperation(scenario, path, [&] { states.push_back(StateOf(path)); });
  return states;
}

void CopyTableFiles(const std::string& fromDir, const std::string& toDir) {
  // Takes only the regular files directly in the folder. The target folder must exist, and files
  // there under other names stay.
  for (const auto& entry : fs::directory_iterator(fromDir))
    if (entry.is_regular_file()) fs::copy_file(entry.path(), fs::path(toDir) / entry.path().filename(),
                                               fs::copy_options::overwrite_existing);
}

std::string CheckOneOfStates(const std::string& path, const std::vector<TableState>& states, int* state) {
  std::vector<std::vector<std::optional<std::string>>> ours;
  // The header's count, kept apart from the rows read so that the two can be compared below.
  int counted = 0;
  try {
    const ParadoxReader reader(path);
    for (const ParadoxRow& row : reader.ReadRows()) ours.push_back(row.Values());
    counted = reader.RecordCount();
  } catch (const std::exception& error) {
    return std::string("our reader refuses the table: ") + error.what();
  }
  std::sort(ours.begin(), ours.end());
  std::vector<PxlibRow> pxlibRows;
  // A refusal by pxlib is only noted here, since whether it is acceptable depends on the header
  // lagging; a refusal by our own reader has already ended the check.
  std::string pxlibRefuses;
  try {
    PxlibTable pxlib(path);
    pxlibRows = pxlib.Rows();
    if (!pxlib.Errors().empty()) pxlibRefuses = pxlib.Errors().front();
  } catch (const std::exception& error) {
    pxlibRefuses = error.what();
  }
  std::sort(pxlibRows.begin(), pxlibRows.end());
  // A keyed Post cut short after its block was written, before the header
  // counts the record: pxlib goes by the header, so it gives the first
  // records in key order, one fewer than the blocks hold, or (after a split,
  // the new block not yet counted) refuses the table, until the next Open
  // counts the record and the block.
  const bool keyedLags = IsKeyed(path) && static_cast<int>(ours.size()) == counted + 1;
  // The first state with our reader's records settles k, and every path after that returns. When
  // none matches, *state keeps the value the caller gave it.
  for (size_t k = 0; k < states.size(); ++k) {
    if (ours != states[k].ours) continue;
    if (state) *state = static_cast<int>(k);
    if (IsKeyed(path)) {
      const std::string index = FileText(SiblingOf(path, ".px"));
      // An index with the bytes of this step or the one before it is accepted as it is. Any other
      // must at least describe the blocks now in the file, which IndexProblems decides.
      const bool asBefore = k > 0 && index == states[k - 1].primaryIndex;
      if (index != states[k].primaryIndex && !asBefore && !IndexProblems(path).empty())
        return "state " + std::to_string(k) + " with a primary index of no state: " + IndexProblems(path);
    }
    if (!pxlibRefuses.empty()) return keyedLags ? "" : "pxlib refuses the table: " + pxlibRefuses;
    if (pxlibRows == states[k].pxlib) return "";
    if (k > 0 && pxlibRows == states[k - 1].pxlib) return "";
    // Posting 5 among 200 records shows why a subset is enough: the blocks hold 201 records and
    // the header counts 200, so pxlib gives the first 200 in key order. These include 5 but lack
    // 1990, and so equal neither the state before nor the one after.
    if (keyedLags && static_cast<int>(pxlibRows.size()) == counted &&
        std::includes(states[k].pxlib.begin(), states[k].pxlib.end(), pxlibRows.begin(), pxlibRows.end()))
      return "";
    return "our reader gives state " + std::to_string(k) + ", pxlib " + std::to_string(pxlibRows.size()) +
           " records of none";
  }
  return "our reader gives " + std::to_string(ours.size()) + " records, none of the operation's states";
}

std::string OpenRefusal(const std::string& path) {
  try {
    // Not a mere look: Open may put the table right on the disk, so whatever is to be learned of
    // the state a stop left must be read before this.
    ParadoxTable table;
    table.SetTableName(path);
    table.Open();
    table.Close();
  } catch (const std::exception& error) {
    return std::string("Open refuses the table: ") + error.what();
  }
  return "";
}

std::string CheckNextRun(const CrashScenario& scenario, const std::string& path,
                         const std::vector<TableState>& states, const TableSnapshot& nextRunResult) {
  std::ostringstream problems;
  // Nothing further can be tried on a table that does not open, so this one problem is returned
  // alone.
  if (std::string refused = OpenRefusal(path); !refused.empty()) return refused;
  // Put right by Open: both readers give the same state, the index its blocks.
  try {
    const TableSnapshot now = SortedSnapshot(path);
    bool found = false;
    // Both readers must now match the same state. The lag CheckOneOfStates allows, with pxlib one
    // step behind, is no longer accepted once Open has run.
    for (const TableState& state : states) found = found || (now.ours == state.ours && now.pxlib == state.pxlib);
    if (!found) problems << "after Open the readers give " << Described(now) << ", none of the states; ";
    // The index is judged by the blocks it names and not by its bytes, as TableSnapshot carries no
    // index.
    if (IsKeyed(path)) problems << IndexProblems(path);
  } catch (const std::exception& error) {
    problems << "after Open a reader refuses the table: " << error.what() << "; ";
  }
  try {
    // Runs even when the comparison above found something, so one message can tell of both.
    RunOperation(NextRun(scenario), path);
    const TableSnapshot after = SortedSnapshot(path);
    if (after.ours != nextRunResult.ours || after.pxlib != nextRunResult.pxlib)
      problems << "the next run leaves " << Described(after) << " for " << Described(nextRunResult) << "; ";
    if (IsKeyed(path)) problems << IndexProblems(path);
  } catch (const std::exception& error) {
    problems << "the next run fails: " << error.what() << "; ";
  }
  return problems.str();
}

std::string CheckReplacedState(const std::string& path, const std::vector<TableState>& states, int* state,
                               bool* betweenRenames) {
  // A replacing operation has just two states, the old table in front and the new one at the back;
  // the list must not be empty.
  const TableState& first = states.front();
  const TableState& last = states.back();
  // Must be asked before Hold below, which finishes or drops the commit record.
  const bool recordPresent = CommitRecordPresent(path);
  // Stays false when a reader refuses the table, so the rule for new records already in place is
  // then not applied.
  bool asLast = false;
  std::ostringstream problems;
  try {
    const TableSnapshot now = SortedSnapshot(path);
    const bool asFirst = now.ours == first.ours && now.pxlib == first.pxlib;
    asLast = now.ours == last.ours && now.pxlib == last.pxlib;
    if (!asFirst && !asLast) problems << "before the next start the readers give " << Described(now) << ", neither state; ";
    if (IsKeyed(path)) {
      const std::string index = FileText(SiblingOf(path, ".px"));
      const bool indexAsFirst = index == first.primaryIndex, indexAsLast = index == last.primaryIndex;
      if (!indexAsFirst && !indexAsLast) problems << "before the next start the index is of neither state; ";
      // Records of one state with the index of the other are expected only between two renames,
      // and then the commit record must be there for the next start to finish from.
      const bool mixed = (asFirst && !indexAsFirst) || (asLast && !indexAsLast);
      // Set for keyed tables only; otherwise the caller's value stays.
      if (betweenRenames) *betweenRenames = mixed;
      if (mixed && !recordPresent) problems << "records and index of two states, no commit record; ";
    }
  } catch (const std::exception& error) {
    problems << "before the next start a reader refuses the table: " << error.what() << "; ";
  }
  try {
    ParadoxTable table;
    table.SetTableName(path);
    // Hold is the part of a start that settles an interrupted replacement; nothing is opened or
    // posted here. The block ends the table's life before the files are read again.
    table.Hold();
    table.Close();
  } catch (const std::exception& error) {
    return problems.str() + "the next start fails: " + error.what();
  }
  // The new records at the table's name stay; without a commit record the
  // old table stays; with one, a record cut short is dropped and a whole
  // one finished: either state, exactly.
  const TableState settled = StateOf(path);
  const auto is = [&settled](const TableState& s) {
    return settled.ours == s.ours && settled.pxlib == s.pxlib && settled.primaryIndex == s.primaryIndex;
  };
  const bool settledFirst = is(first), settledLast = is(last);
  // Also 0 when the table matches neither state; the returned text then tells the difference.
  if (state) *state = settledLast ? static_cast<int>(states.size()) - 1 : 0;
  // The strictest rule comes first. New records already in place must stay, even without a commit
  // record, as after a completed commit. Old records without one must stay old. With a record, old
  // records may settle either way, but never into a mixture.
  if (asLast && !settledLast) problems << "the new records were at the table's name, the next start left other: ";
  else if (!recordPresent && !asLast && !settledFirst) problems << "no commit record, yet the next start left other than the old table: ";
  else if (!settledFirst && !settledLast) problems << "the next start left neither table: ";
  if (!problems.str().empty()) problems << Described(settled) << "; ";
  // The previous generation: the old table whole once the new one is in
  // place, none while the old one is (the table had none before).
  const std::string previous = PreviousGenerationPath(path);
  const bool kept = fs::is_regular_file(previous);
  // Each rule applies only when exactly one state matches, since equal first and last states could
  // not tell whether a replacement took place.
  if (settledLast && !settledFirst && !kept) problems << "the replaced table is not kept beside the new one; ";
  if (settledFirst && !settledLast && kept) problems << "a previous generation beside the old table; ";
  if (kept) {
    try {
      // StateOf looks for the index beside the previous generation's own path, so the old table
      // must have been kept with its index, not just its records.
      const TableState previousState = StateOf(previous);
      if (previousState.ours != first.ours || previousState.pxlib != first.pxlib ||
          previousState.primaryIndex != first.primaryIndex)
        problems << "the previous generation is not the replaced table: " << Described(previousState) << "; ";
    } catch (const std::exception& error) {
      problems << "a reader refuses the previous generation: " << error.what() << "; ";
    }
  }
  for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path())) {
    const std::string name = entry.path().filename().string();
    if (name.find(".eleve-transfer-") == std::string::npos) continue;
    // Files of the previous generation are excused only if its table file is there; without it, an
    // index left over from it is reported like any other remnant.
    if (kept && name.find(".eleve-transfer-previous") != std::string::npos) continue;
    problems << name << " is left; ";
  }
  return problems.str();
}

CrashScenario NextRun(const CrashScenario& scenario) {
  // The copy keeps replaces, so the next run of a replacing scenario is a replacement again.
  CrashScenario next = scenario;
  next.emptiesFirst = true;
  // With no posts, the run would end on an empty table and show nothing about records written
  // after the stop.
  if (next.posted.empty()) next.posted = {1, 2, 3};
  return next;
}

TableSnapshot NextRunResult(const CrashScenario& scenario) {
  TempDir dir;
  const std::string path = scenario.make(dir);
  // The scenario's own operation is not run first: the next run empties the table, so what stood
  // there before must make no difference to the result.
  RunOperation(NextRun(scenario), path);
  return SortedSnapshot(path);
}

}  // namespace eleve
