#pragma once
// A table's primary index file (.PX): a header like a data file's, then index
// blocks forming a tree whose lowest level holds, for each data block, the key
// of its first record, its block number and its record count.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "paradox/ParadoxFormat.h"

namespace eleve {

// One index record: the key bytes as the data file stores them, then three
// numbers (kept in the file like short fields, high byte first, sign bit flipped).
struct ParadoxIndexEntry {
  std::string key;
  uint16_t block = 0;   // a data block (lowest level) or an index block (above)
  uint16_t count = 0;   // records under this entry
  uint16_t spare = 0;   // always 0 in the files we know
  bool operator==(const ParadoxIndexEntry&) const = default;
};

struct ParadoxIndexBlock {
  uint16_t number = 0;
  uint16_t next = 0;
  uint16_t previous = 0;
  std::vector<ParadoxIndexEntry> entries;
};

// What the index needs to know of one data block.
struct ParadoxIndexedBlock {
  std::string firstKey;
  uint16_t number = 0;
  uint16_t recordCount = 0;
};

class ParadoxPrimaryIndex : public ParadoxCommonHeader {
 public:
  // Reads and checks a .PX file (or the .Ynn/.YGn over a secondary index's
  // records, built the same way): header, every block, the tree from its
  // root. Raises DataError when the file does not add up.
  static ParadoxPrimaryIndex Load(const std::string& path);
  static ParadoxPrimaryIndex Parse(const std::string& bytes, const std::string& name);

  std::string name;             // the file's name, for failure texts
  uint16_t rootBlock = 0;
  uint8_t levels = 0;
  uint16_t keyFieldCount = 0;
  uint8_t sortOrderCode = 0;
  uint8_t tableChangeTie = 0;   // byte 0x2C, tied to the data file's change count
  std::string header;           // the header block as stored
  std::map<uint16_t, ParadoxIndexBlock> blocks;
  std::vector<uint16_t> chain;  // block numbers in chain order

  int KeyLength() const { return recordSize - 6; }  // an entry is its key and three words
  // The lowest level's entries, in key order (walking the tree from the root).
  std::vector<ParadoxIndexEntry> DataBlockEntries() const;
};

// The value the index header's byte 0x2C must hold for a data file with this
// change count (header byte 0x2D) and sort order code (byte 0x29); an index
// whose byte differs is taken as out of date.
uint8_t ParadoxIndexTableTie(uint8_t tableChangeCount1, uint8_t sortOrderCode);

// Index entries a lowest-level index block is filled with before a new one is
// started.
int ParadoxIndexLeafCapacity(int blockSize, int recordSize);

// The most data blocks an index built by BuildParadoxPrimaryIndex on
// headerTemplate can point at: as many full leaves as its root holds.
size_t ParadoxIndexBlockLimit(const std::string& headerTemplate);

// The bytes of a .PX for data blocks given in key order, laid out as the BDE
// lays out an index built in key order: header taken from headerTemplate (an
// index of the same table, e.g. the one beside it) with its counters, root,
// level count and table tie rewritten. Up to two levels; raises DataError for a
// table too large for that.
std::string BuildParadoxPrimaryIndex(const std::string& headerTemplate,
                                     const std::vector<ParadoxIndexedBlock>& dataBlocks,
                                     uint8_t tableChangeCount1, uint8_t sortOrderCode);

}  // namespace eleve
