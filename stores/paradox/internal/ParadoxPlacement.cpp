#include "paradox/internal/ParadoxPlacement.h"

#include "common/DataError.h"
#include "paradox/internal/ParadoxDataFile.h"

namespace eleve {

ParadoxAppendPlacement::ParadoxAppendPlacement(ParadoxDataFile& file, const ParadoxBlockChain& chain)
    : file_(file),
      lastBlock_(chain.empty() ? 0 : chain.back().first),
      lastBlockRecords_(chain.empty() ? 0 : chain.back().second.RecordCount(file.Header().recordSize)) {}

void ParadoxAppendPlacement::Place(std::string_view record) {
  const ParadoxHeader& header = file_.Header();
  if (lastBlock_ != 0 && lastBlockRecords_ < header.RecordsPerBlock()) {
    // Into the last block: the record, then the block's last-record offset.
    file_.WriteRecords(lastBlock_, lastBlockRecords_, record);
    file_.WriteLastRecordOffset(lastBlock_, lastBlockRecords_ * header.recordSize);
    ++lastBlockRecords_;
    return;
  }
  // A new block after the last one, whole, then the link from the block before it.
  const int block = header.fileBlocks + 1;
  if (block > 0xFFFF) throw DataError("The table " + file_.Path() + " is full");
  file_.WriteBlock(block, {0, lastBlock_, 0}, record);
  if (lastBlock_ != 0)
    file_.WriteNextLink(lastBlock_, block);
  else
    file_.SetFirstBlock(block);
  file_.SetLastBlock(block);
  file_.SetBlockCount(block);
  lastBlock_ = block;
  lastBlockRecords_ = 1;
}

}  // namespace eleve
