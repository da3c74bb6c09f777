#pragma once
// The parts of a Paradox data file (.DB) that its primary index depends on:
// the header's counters and field list, and the data blocks in chain order with
// their raw records. Read-only; used to check and rebuild a table's .PX. Also
// reads the record file of a secondary index (.Xnn, .XGn), laid out alike.

#include <cstdint>
#include <string>
#include <vector>

#include "paradox/internal/ParadoxIndex.h"

struct ParadoxIndexField {
  uint8_t type = 0;     // field type code of the header (1 alpha, 3 short, ...)
  uint8_t size = 0;     // bytes the field takes in a record
  std::string name;
};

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

  uint16_t recordSize = 0;
  uint16_t headerSize = 0;
  uint8_t fileType = 0;        // 0 keyed data file, 2 unkeyed, 3 5 6 8 secondary index records
  uint8_t blockSizeCode = 0;   // block size in KiB
  uint32_t recordCount = 0;
  uint16_t usedBlocks = 0;
  uint16_t fileBlocks = 0;
  uint16_t firstBlock = 0;
  uint16_t lastBlock = 0;
  uint16_t keyFieldCount = 0;
  uint8_t sortOrderCode = 0;   // header byte 0x29
  uint8_t changeCount1 = 0;    // header byte 0x2D
  uint8_t changeCount2 = 0;    // header byte 0x2E
  uint8_t version = 0;         // header byte 0x39 (3 = 3.0 ... 12 = 7)
  std::string sortOrderName;   // language driver name; empty before version 4
  std::vector<ParadoxIndexField> fields;
  std::vector<ParadoxIndexDataBlock> blocks;  // in chain order

  int BlockSize() const { return blockSizeCode * 1024; }
  // Bytes of the leading key fields of a record.
  int KeyLength() const;
  std::string KeyOf(const std::string& record) const { return record.substr(0, KeyLength()); }
  // What the primary index needs of each block: first key, number, record count.
  std::vector<ParadoxIndexedBlock> IndexedBlocks() const;
};
