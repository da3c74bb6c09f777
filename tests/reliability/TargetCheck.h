#pragma once
// What a student table holds after a run was killed, checked against the
// complete table of a reference run: read by our reader and by pxlib, its
// header counters and its block chain walked here on their own.

#include <optional>
#include <string>
#include <vector>

#include "PxlibTable.h"

namespace eleve {

// A table as both readers give it: our reader's values in chain order and
// pxlib's in its own order.
struct TableSnapshot {
  std::vector<std::vector<std::optional<std::string>>> ours;
  std::vector<PxlibRow> pxlib;
};

// Both readers over the table at path; std::exception when either refuses it.
TableSnapshot Snapshot(const std::string& path);

// What the check found besides faults.
struct PrefixState {
  int counted = 0;   // records the header counts
  int inBlocks = 0;  // whole records the block chain holds
  // The blocks hold one record more than the header counts: a Post was cut
  // between writing its record and writing the header's counters.
  bool headerLags() const { return inBlocks == counted + 1; }
  // A keyed table's primary index describes the blocks as they were before
  // the last Post (cut before the index was rewritten).
  bool indexLags = false;
};

// Empty when the table at path is a valid table holding exactly the first
// records of expected, each whole and equal in every column, with header
// counters that agree with its blocks (the header may lag its blocks by the
// one record of a Post cut short, which the engine counts at its next Open);
// otherwise the faults found, as text.
// A keyed table's primary index (the .PX beside path) must name every block
// of the chain with its record count, or the blocks as they stood before the
// last record was added, which the engine rewrites at its next Open.
std::string CheckPrefix(const std::string& path, const TableSnapshot& expected, PrefixState& state);

}  // namespace eleve
