/*
 * Reads a whole table file into memory and takes it apart from front to back: fixed header values,
 * field list, names, then the chain of data blocks. Later steps rely on sizes checked earlier, so
 * their order matters. A failed check ends in a DataError, so the caller never gets a half-filled
 * table. The key length and the block index are worked out from the fields and blocks kept by the
 * load.
 */
#include "ParadoxIndexTableFile.h"

#include <fstream>
#include <iterator>
#include <set>

#include "DataError.h"

namespace {

// The casts keep a byte of 0x80 or more from sign-extending where char is signed; the bytes 0x34
// 0x12 give 0x1234.
uint16_t Word(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}
uint32_t Long(const std::string& b, size_t at) {
  return Word(b, at) | (static_cast<uint32_t>(Word(b, at + 2)) << 16);
}

[[noreturn]] void Bad(const std::string& path, const std::string& why) {
  throw DataError("'" + path + "' is not a readable Paradox table: " + why);
}

// Bytes a field of this type takes in a record (BCD keeps its digit count in
// the size byte but always takes 17 bytes).
uint8_t StoredSize(uint8_t type, uint8_t size) { return type == 0x17 ? 17 : size; }

}  // namespace

// Sums the stored sizes of the leading fields, so a BCD key field counts 17 bytes.
int ParadoxIndexTableFile::KeyLength() const {
  int length = 0;
  for (size_t i = 0; i < keyFieldCount && i < fields.size(); ++i) length += fields[i].size;
  return length;
}

// Keeps the order of the chain, not of the block numbers. An empty block has no first record to
// take a key from and is left out.
std::vector<ParadoxIndexedBlock> ParadoxIndexTableFile::IndexedBlocks() const {
  std::vector<ParadoxIndexedBlock> out;
  for (const auto& block : blocks)
    if (!block.records.empty())
      out.push_back({KeyOf(block.records.front()), block.number, static_cast<uint16_t>(block.records.size())});
  return out;
}

ParadoxIndexTableFile ParadoxIndexTableFile::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DataError("Cannot open '" + path + "'");
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 0x58) Bad(path, "the header is cut short");

  ParadoxIndexTableFile t;
  t.recordSize = Word(b, 0x00);
  t.headerSize = Word(b, 0x02);
  t.fileType = static_cast<uint8_t>(b[0x04]);
  t.blockSizeCode = static_cast<uint8_t>(b[0x05]);
  t.recordCount = Long(b, 0x06);
  t.usedBlocks = Word(b, 0x0A);
  t.fileBlocks = Word(b, 0x0C);
  t.firstBlock = Word(b, 0x0E);
  t.lastBlock = Word(b, 0x10);
  const uint16_t fieldCount = Word(b, 0x21);
  t.keyFieldCount = Word(b, 0x23);
  t.sortOrderCode = static_cast<uint8_t>(b[0x29]);
  t.changeCount1 = static_cast<uint8_t>(b[0x2D]);
  t.changeCount2 = static_cast<uint8_t>(b[0x2E]);
  t.version = static_cast<uint8_t>(b[0x39]);

  // Data files (0 keyed, 2 unkeyed) and the record files of secondary
  // indexes (.Xnn: 3 and 5, .XGn: 6 and 8), which share their layout.
  if (t.fileType != 0 && t.fileType != 2 && t.fileType != 3 && t.fileType != 5 && t.fileType != 6 && t.fileType != 8)
    Bad(path, "it is no data file");
  if (t.blockSizeCode < 1 || t.blockSizeCode > 32) Bad(path, "unknown block size");
  if (t.recordSize == 0 || t.headerSize > b.size() || fieldCount == 0 || t.keyFieldCount > fieldCount)
    Bad(path, "the header does not add up");
  const bool modern = t.version >= 5;
  if ((modern ? Long(b, 0x5C) : Long(b, 0x25)) != 0) Bad(path, "it is protected by a password");

  size_t at = modern ? 0x78 : 0x58;
  // Must come before the loop: headerSize is known to fit the file, so two bytes per field can
  // then be read.
  if (at + fieldCount * 2u > t.headerSize) Bad(path, "the field list runs past the header");
  int total = 0;
  for (int i = 0; i < fieldCount; ++i) {
    ParadoxIndexField f;
    f.type = static_cast<uint8_t>(b[at + 2 * i]);
    f.size = StoredSize(f.type, static_cast<uint8_t>(b[at + 2 * i + 1]));
    total += f.size;
    t.fields.push_back(f);
  }
  if (total != t.recordSize) Bad(path, "the fields do not make up the record size");
  at += fieldCount * 2u + 4 + fieldCount * 4u;       // field list, table name and field name pointers
  // With 3 fields and version 12 the names start at 120 + 6 + 4 + 12 + 261 = 403.
  at += t.version >= 12 ? 261 : 79;                   // the table's original name
  for (auto& f : t.fields) {
    // The search runs through the whole file, so a terminator found beyond the header is refused
    // too.
    const size_t end = b.find('\0', at);
    if (end == std::string::npos || end >= t.headerSize) Bad(path, "field names run past the header");
    f.name = b.substr(at, end - at);
    at = end + 1;
  }
  if (modern) {
    at += fieldCount * 2u;  // field numbers
    const size_t end = b.find('\0', at);
    if (end != std::string::npos && end < t.headerSize) t.sortOrderName = b.substr(at, end - at);
  }

  const size_t blockSize = t.BlockSize();
  std::set<uint16_t> seen;
  // Block number 0 ends the chain; a table that counts no records gets no blocks.
  for (uint16_t number = t.firstBlock; number != 0 && t.recordCount > 0;) {
    // Blocks count from 1: with a 2048-byte header and 4096-byte blocks, block 3 starts at 2048 +
    // 2 * 4096 = 10240.
    const size_t offset = t.headerSize + (number - 1u) * blockSize;
    if (!seen.insert(number).second) Bad(path, "the block chain loops");
    if (offset + 6 > b.size()) Bad(path, "a block lies past the end of the file");
    ParadoxIndexDataBlock block;
    block.number = number;
    block.next = Word(b, offset);
    block.previous = Word(b, offset + 2);
    const int lastOffset = static_cast<int16_t>(Word(b, offset + 4));
    // The block stores where its last record starts, negative when it is empty: with 50-byte
    // records, 100 means 100 / 50 + 1 = 3 records.
    const int count = lastOffset < 0 ? 0 : lastOffset / t.recordSize + 1;
    // The records must end inside the file and also inside their own block, or bytes of the next
    // block would pass as records.
    if (offset + 6 + static_cast<size_t>(count) * t.recordSize > b.size() ||
        6 + static_cast<size_t>(count) * t.recordSize > blockSize)
      Bad(path, "a block holds more than fits");
    for (int r = 0; r < count; ++r) block.records.push_back(b.substr(offset + 6 + r * t.recordSize, t.recordSize));
    number = block.next;
    t.blocks.push_back(std::move(block));
  }
  return t;
}
