#pragma once
// The table operations the crash tests stop at every write: a table made in a
// fresh folder, then what a run does to it (empty it, open it, post records,
// flush), with the states a run passes through read by both readers.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "TargetCheck.h"
#include "TempDir.h"

namespace eleve {

class ParadoxTable;

struct CrashScenario {
  const char* name;
  bool needsSamples;
  // Makes the table as it stands before the operation; returns its path.
  std::function<std::string(const TempDir&)> make;
  bool emptiesFirst;        // the operation empties the table before it opens it
  std::vector<int> posted;  // the records it posts, by number (see PostRecord)
  // The operation is a run's: the table held, a new family written beside
  // it (emptied, then the posts) and committed in its place.
  bool replaces = false;
};

const std::vector<CrashScenario>& CrashScenarios();

// gtest names a scenario by its name.
inline void PrintTo(const CrashScenario& scenario, std::ostream* out) { *out << scenario.name; }

// Appends and posts record number id: every column of a type we can fill
// takes a value made from id, the first column one no other id gives.
void PostRecord(ParadoxTable& table, const std::string& path, int id);

// What the scenario's operation does to the table at path, as a run does it:
// CheckBeforeEmptying and EmptyTable when it empties first, Open, the posts,
// FlushBuffers, Close. afterStep (when set) is called after the emptying and
// after each Post. A replacing operation holds the table, writes the new
// family and commits it; afterStep is called once, after the commit.
void RunOperation(const CrashScenario& scenario, const std::string& path,
                  const std::function<void()>& afterStep = {});

// A snapshot with both readers' rows in a fixed order, so that tables holding
// the same records compare equal whatever their block order.
TableSnapshot SortedSnapshot(const std::string& path);

// A state of the table: its records by both readers, sorted, and the bytes
// of its primary index (none for a table without one).
struct TableState : TableSnapshot {
  std::string primaryIndex;
};
TableState StateOf(const std::string& path);

// The states of the table the operation passes through: before it, after
// the emptying (when it empties), after each Post; a replacing operation's
// are the table before it and after its commit.
std::vector<TableState> ReferenceStates(const CrashScenario& scenario);

// Copies every file of the table's family from one folder to another.
void CopyTableFiles(const std::string& fromDir, const std::string& toDir);

// Empty when the table at path is one of the states (our reader's records
// equal to a state's, pxlib's to that state's or, when the header lags its
// blocks by a Post cut short, the state before it) with a primary index in
// step with its blocks or left as it was before the step under way; else
// what differs.
std::string CheckOneOfStates(const std::string& path, const std::vector<TableState>& states, int* state = nullptr);

// Empty when the table at path opens for appending (as it is or put right);
// else "Open refuses the table: " and why.
std::string OpenRefusal(const std::string& path);

// The next run after a stop: Open must take the table as it is (putting
// right what a Post cut short left) and both readers then agree; then the
// run empties it and posts the scenario's records, which must come out as
// on a table never stopped. Empty when all holds, else what failed.
std::string CheckNextRun(const CrashScenario& scenario, const std::string& path,
                         const std::vector<TableState>& states, const TableSnapshot& nextRunResult);

// For a replacing operation stopped (or cut) at some step: empty when the
// table's name gives, by both readers, the records of the first or the last
// state, and the next start (Hold) then leaves exactly one of the two, index
// bytes included, with no file of ours beside it: the last when its records
// were at the table's name already, the first when no commit record was on
// the disk. *state tells which, *betweenRenames whether the table's index
// was, before the next start, of the other state than its records (a stop
// between two renames).
std::string CheckReplacedState(const std::string& path, const std::vector<TableState>& states, int* state,
                               bool* betweenRenames);

// The next run of a scenario: it empties the table and posts the scenario's
// records (three when the scenario posts none); and the table it leaves on a
// table never stopped.
CrashScenario NextRun(const CrashScenario& scenario);
TableSnapshot NextRunResult(const CrashScenario& scenario);

}  // namespace eleve
