#pragma once
// The data blocks of a keyed Paradox table kept in key order, and its primary
// index (.PX) and secondary indexes rebuilt to match after every inserted
// record, so that the BDE finds data and indexes in step whenever a Post has
// returned; or, for a table no reader sees before it is complete, rebuilt
// once when asked (IndexWrites::Held).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "paradox/ParadoxFormat.h"
#include "paradox/internal/ParadoxCollation.h"
#include "paradox/internal/ParadoxDataFile.h"
#include "paradox/internal/ParadoxFile.h"
#include "paradox/internal/ParadoxPlacement.h"
#include "paradox/internal/ParadoxSecondaryIndex.h"

namespace eleve {

class ParadoxKeyedBlocks final : public ParadoxPlacement {
 public:
  // When the index files are written: after every Post, or only when
  // WriteHeldIndexes asks, the secondary indexes then built from the data
  // blocks as they are.
  enum class IndexWrites { EveryPost, Held };

  // Checks, reading only, that the keyed table at path (its header read) is
  // one whose key order and indexes we can keep: key fields whose order under
  // the table's sort order we know, a .PX beside it whose header belongs to
  // the table, and secondary indexes we can keep (ParadoxSecondaryIndex).
  // Returns the .PX path; DataError (with the reason) otherwise.
  static std::string CheckedIndexPath(const ParadoxHeader& header, const std::string& path);

  // Opens the .PX and the secondary indexes' files for writing and checks
  // them again, writing nothing: what EmptyIndex will need. DataError otherwise.
  static void CheckIndexesWritable(const ParadoxHeader& header, const std::string& indexPath);

  // The key order of the keyed table (header read): text keys under a sort
  // order other than ascii are kept for values that sort as bytes only.
  static ParadoxCollation KeyOrder(const ParadoxHeader& header);

  // Rewrites the .PX, and each secondary index's two files, as their headers
  // alone, as the BDE leaves the indexes of an emptied keyed table.
  static void EmptyIndex(const ParadoxHeader& header, const std::string& indexPath);

  // Reads every record of the chain, checks that each key's order is known
  // (KeyOrder), that the keys rise strictly from record to record and that
  // an index of the table can be built (DataError otherwise). Writes nothing.
  ParadoxKeyedBlocks(ParadoxDataFile& file, const ParadoxBlockChain& chain, const std::string& indexPath,
                     IndexWrites writes = IndexWrites::EveryPost);
  ~ParadoxKeyedBlocks();
  ParadoxKeyedBlocks(const ParadoxKeyedBlocks&) = delete;
  ParadoxKeyedBlocks& operator=(const ParadoxKeyedBlocks&) = delete;

  // What an interrupted Post may have left, put right: a back link that a
  // block split had already turned to its new, not yet linked block, and an
  // index that no longer matches the data blocks.
  void RepairAfterInterruption();

  // Places the record in key order: into the block whose key range holds it,
  // a full block being split in two (a record after the table's last key
  // opens a new last block instead). Writes the new block, the next block's
  // back link and the block itself in that order; the caller then writes the
  // table header, whose block counters are updated in the data file, and
  // calls BringIndexesInStep. DataError("Key violation") when the
  // key is in the table already; DataError when the key's order under the
  // table's sort order is not known (text other than digits and blanks under
  // a sort order other than ascii), and for a table whose index would
  // outgrow what we can build; nothing is written then.
  void Place(std::string_view record) override;

  // Makes the indexes match the blocks after the last Place and writes them
  // (the primary index, then each secondary index), unless they are held.
  void BringIndexesInStep() override;
  void WriteHeldIndexes() override;

 private:
  struct Block {
    uint16_t number = 0;
    int count = 0;
    std::string firstKey;
  };

  std::string BuildIndex(const std::vector<Block>& blocks) const;
  std::string ReadBlockRecords(uint16_t number, int count) const;
  void WriteBlock(uint16_t number, uint16_t next, uint16_t previous, const std::string& records);
  void PrepareSecondary(const std::vector<ParadoxPlacedRecord>& placed);
  void CheckIndexRoom(size_t blocks) const;
  void WriteIndexes();

  const ParadoxHeader& Header() const { return file_.Header(); }

  ParadoxDataFile& file_;
  std::unique_ptr<ParadoxFile> index_;
  std::string indexHeader_;  // the .PX header block, kept as the table's own
  std::unique_ptr<ParadoxCollation> collation_;
  int keyLength_ = 0;
  std::vector<Block> blocks_;  // in chain order, that is key order
  std::vector<uint16_t> storedPrevious_;  // back links as read, for the repair
  size_t indexBlockLimit_ = 0;  // data blocks the .PX we build can point at
  IndexWrites writes_;
  bool indexesHeld_ = false;  // index files not yet written for the blocks as they are
  std::vector<std::unique_ptr<ParadoxSecondaryIndex>> secondary_;
};

}  // namespace eleve
