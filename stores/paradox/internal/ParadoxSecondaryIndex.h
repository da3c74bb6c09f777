#pragma once
// One secondary index of a keyed Paradox table kept in step with its data: the
// record file (.Xnn, .XGn), which holds for every table record its indexed
// fields, its key fields and the number of the data block holding it, in key
// order, and the index over that file (.Ynn, .YGn), both rewritten whole when
// written, from entries kept in memory in key order.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "paradox/internal/ParadoxCollation.h"
#include "paradox/internal/ParadoxFile.h"
#include "paradox/ParadoxFormat.h"

namespace eleve {

// The two files of one secondary index.
struct ParadoxSecondaryFiles {
  std::string records;  // .Xnn or .XGn
  std::string index;    // .Ynn or .YGn
};

// A table record and the data block that holds it after an insert.
using ParadoxPlacedRecord = std::pair<std::string_view, uint16_t>;

class ParadoxSecondaryIndex {
 public:
  // The secondary indexes among the files given (the table's family), each
  // checked, reading only, to be one we can keep: a record file with its
  // index beside it, both belonging to the keyed table (header) and to its
  // primary index (whose header byte 0x2C is primaryTie), ascending, over
  // fields whose order we know. DataError naming the file and the reason
  // otherwise.
  static std::vector<ParadoxSecondaryFiles> Checked(const ParadoxHeader& header, const std::string& tablePath,
                                                    const std::vector<std::string>& family, uint8_t primaryTie);

  // Rewrites both files as their headers alone, as the BDE leaves the
  // secondary index of an emptied keyed table.
  static void Empty(const ParadoxSecondaryFiles& files);

  // Opens both files for writing; the table's records are then given with Add.
  ParadoxSecondaryIndex(const ParadoxHeader& header, const ParadoxSecondaryFiles& files);
  ~ParadoxSecondaryIndex();
  ParadoxSecondaryIndex(const ParadoxSecondaryIndex&) = delete;
  ParadoxSecondaryIndex& operator=(const ParadoxSecondaryIndex&) = delete;

  // A record the table holds in block, in any order; Seal once all are given.
  // Clear forgets them all, to give the table's records again.
  void Add(std::string_view record, uint16_t block);
  void Seal();
  void Clear();

  // DataError when the files we build cannot hold an entry for each of
  // records table records.
  void CheckRoom(size_t records) const;

  // Readies the records as they are after an insert: each placed record
  // added, or given its new block when the table held it already. DataError
  // when the index would outgrow what we build; nothing is changed then.
  // Apply then takes them in, and Write puts the index as it is on the disk.
  void Prepare(const std::vector<ParadoxPlacedRecord>& placed);
  void Apply();
  void Write();

  // Whether the files on disk hold what the table's records call for; used
  // after an interrupted Post, to rewrite them when not.
  bool InStep() const;

 private:
  std::string EntryOf(std::string_view record, uint16_t block) const;
  // The first entry whose key is not below that of entry, and whether its key is entry's.
  std::pair<std::vector<std::string>::iterator, bool> Find(const std::string& entry);
  void Build(const std::vector<std::string>& entries, std::string& recordBytes, std::string& indexBytes) const;

  std::vector<std::pair<int, int>> sources_;  // offset and size in the table's record of each entry field
  int recordSize_ = 0;                        // of an entry: the fields and the block number
  int blockSize_ = 0;
  uint8_t sortOrderCode_ = 0;
  std::unique_ptr<ParadoxCollation> collation_;
  std::unique_ptr<ParadoxFile> recordFile_, indexFile_;
  std::string recordHeader_, indexHeader_;
  size_t entryLimit_ = 0;               // entries the files we build can hold
  std::vector<std::string> entries_;    // in key order
  std::vector<std::string> prepared_;   // entries of the last Prepare, for Apply
};

// The byte 0x2C of a .Ynn/.YGn for its record file's change count (header
// byte 0x2D) and sort order code: tied to its record file as a primary index
// is to its table (ParadoxIndexTableTie): the count itself under the ascii
// sort order, otherwise the count advanced by the code plus two, stepping
// over zero (after 0xFF comes 0x01).
uint8_t ParadoxSecondaryIndexTie(uint8_t recordFileChangeCount, uint8_t sortOrderCode);

}  // namespace eleve
