#pragma once
// Where Post puts a record, and what must follow it: an unkeyed table takes
// each record after its last one; a keyed table (ParadoxKeyedBlocks) places it
// in key order and keeps its indexes in step. Post calls Place, writes the
// header's counters, then BringIndexesInStep: a crash between two steps leaves
// what the next open accepts or repairs. A table no reader sees yet (a run's
// new family) may hold its index files back until WriteHeldIndexes.

#include <string_view>

#include "paradox/ParadoxFormat.h"

namespace eleve {

class ParadoxDataFile;

class ParadoxPlacement {
 public:
  virtual ~ParadoxPlacement() = default;

  // Writes the record into the data blocks; the block counters change in the
  // data file's header, which the caller writes next. DataError, with nothing
  // written, when the record has no place (a key twice, a key whose order is
  // not known, a full table).
  virtual void Place(std::string_view record) = 0;

  // After the header is written: the indexes made to match the blocks, on
  // the disk at once unless they are held back.
  virtual void BringIndexesInStep() = 0;

  // Writes the index files held back since they last matched the blocks;
  // no effect when none were.
  virtual void WriteHeldIndexes() {}
};

// An unkeyed table's placement: into the last block while it has room, else
// into a new block after it, written whole before the link that reaches it.
class ParadoxAppendPlacement final : public ParadoxPlacement {
 public:
  ParadoxAppendPlacement(ParadoxDataFile& file, const ParadoxBlockChain& chain);

  void Place(std::string_view record) override;
  void BringIndexesInStep() override {}  // an unkeyed table has no index

 private:
  ParadoxDataFile& file_;
  int lastBlock_ = 0;  // 0 while the table has no block
  int lastBlockRecords_ = 0;
};

}  // namespace eleve
