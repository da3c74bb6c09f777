#pragma once
// A Paradox data file (.DB) read whole: its header, and its data blocks in
// chain order with their raw records. Read-only; used to check and rebuild a
// table's .PX, and to read the record file of a secondary index (.Xnn, .XGn),
// laid out alike.

#include <cstdint>
#include <string>
#include <vector>

#include "paradox/ParadoxFormat.h"
#include "paradox/internal/ParadoxIndex.h"

namespace eleve {

struct ParadoxIndexDataBlock {
  uint16_t number = 0;  // block number in the file, the first block is 1
  uint16_t next = 0;
  uint16_t previous = 0;
  std::vector<std::string> records;  // raw record bytes, in stored order
};

class ParadoxIndexTableFile {
 public:
  // Reads the file's header and every block on its chain through the table
  // engine's own parsing and checks, which here also take Paradox 3.0 tables
  // and secondary index records; raises DataError when the file is no
  // readable Paradox data file, or is protected by a password.
  static ParadoxIndexTableFile Load(const std::string& path);

  ParadoxHeader header;
  std::vector<ParadoxIndexDataBlock> blocks;  // in chain order

  // The language driver's name; empty before Paradox 4, whose headers name none.
  std::string SortOrderName() const { return header.version >= 5 ? header.sortOrder : std::string(); }
  // Bytes of the leading key fields of a record.
  int KeyLength() const;
  std::string KeyOf(const std::string& record) const { return record.substr(0, KeyLength()); }
  // What the primary index needs of each block: first key, number, record count.
  std::vector<ParadoxIndexedBlock> IndexedBlocks() const;
};

}  // namespace eleve
