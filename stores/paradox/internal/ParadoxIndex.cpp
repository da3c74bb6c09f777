#include "paradox/internal/ParadoxIndex.h"

#include <algorithm>
#include <set>

#include "common/DataError.h"
#include "paradox/internal/ParadoxFile.h"
#include "paradox/ParadoxFormat.h"
#include "common/Coding.h"

namespace eleve {

namespace {

// The numbers inside an index record are stored like short fields.
uint16_t FieldWord(const std::string& b, size_t at) {
  return static_cast<uint16_t>(((static_cast<uint8_t>(b[at]) << 8) | static_cast<uint8_t>(b[at + 1])) ^ 0x8000);
}
void PutFieldWord(std::string& b, size_t at, uint16_t v) {
  const uint16_t stored = v ^ 0x8000;
  b[at] = static_cast<char>(stored >> 8);
  b[at + 1] = static_cast<char>(stored & 0xFF);
}

[[noreturn]] void Bad(const std::string& name, const std::string& why) {
  throw DataError("The index '" + name + "' is damaged: " + why);
}

}  // namespace

uint8_t ParadoxIndexTableTie(uint8_t tableChangeCount1, uint8_t sortOrderCode) {
  // Seen on every BDE-made keyed sample: equal to the table's count under the
  // ascii sort order, otherwise ahead of it by the sort order code plus two.
  // Counting on past 0xFF goes to 0x01, never 0: so does the same tie of a
  // secondary index to its record file (seen where it passes 0xFF).
  uint8_t tie = tableChangeCount1;
  if (sortOrderCode == 0) return tie;
  for (int step = 0; step < sortOrderCode + 2; ++step) tie = tie == 0xFF ? 1 : static_cast<uint8_t>(tie + 1);
  return tie;
}

int ParadoxIndexLeafCapacity(int blockSize, int recordSize) {
  // The BDE keeps one entry's room free in a filled index block.
  return (blockSize - 6) / recordSize - 1;
}

size_t ParadoxIndexBlockLimit(const std::string& headerTemplate) {
  if (headerTemplate.size() < ParadoxOffset::DataHeader) return 0;
  const int recordSize = ReadWord(headerTemplate, ParadoxOffset::RecordSize);
  const int blockSize = static_cast<uint8_t>(headerTemplate[ParadoxOffset::MaxTableSize]) * 1024;
  if (recordSize <= 6) return 0;
  const int leafCapacity = ParadoxIndexLeafCapacity(blockSize, recordSize);
  return leafCapacity < 2 ? 0 : static_cast<size_t>(leafCapacity) * static_cast<size_t>(leafCapacity);
}

ParadoxPrimaryIndex ParadoxPrimaryIndex::Load(const std::string& path) {
  return Parse(ParadoxFile(path, ParadoxFile::Mode::Read).ReadAll(), path);
}

ParadoxPrimaryIndex ParadoxPrimaryIndex::Parse(const std::string& b, const std::string& name) {
  if (b.size() < ParadoxOffset::DataHeader) Bad(name, "the header is cut short");
  ParadoxPrimaryIndex px;
  px.name = name;
  static_cast<ParadoxCommonHeader&>(px) = ParadoxCommonHeader::Read(reinterpret_cast<const uint8_t*>(b.data()));
  // 1: a primary index (.PX); 4 and 7: the same structure over the records
  // of a secondary index (.Ynn, .YGn).
  if (px.fileType != 1 && px.fileType != 4 && px.fileType != 7) Bad(name, "it is no primary index");
  px.rootBlock = ReadWord(b, ParadoxOffset::IndexRootBlock);
  px.levels = static_cast<uint8_t>(b[ParadoxOffset::IndexLevels]);
  px.keyFieldCount = ReadWord(b, ParadoxOffset::NumFields);
  px.sortOrderCode = static_cast<uint8_t>(b[ParadoxOffset::SortOrder]);
  px.tableChangeTie = static_cast<uint8_t>(b[ParadoxOffset::IndexTableTie]);
  if (px.recordSize <= 6 || px.headerSize < ParadoxOffset::DataHeader || static_cast<size_t>(px.headerSize) > b.size() ||
      px.blockSize < 1024 || px.blockSize > 32 * 1024)
    Bad(name, "the header does not add up");
  px.header = b.substr(0, px.headerSize);

  const size_t blockSize = static_cast<size_t>(px.blockSize);
  const size_t capacity = (blockSize - 6) / px.recordSize;
  std::set<uint16_t> seen;
  uint32_t entries = 0;
  for (uint16_t number = px.firstBlock; number != 0;) {
    if (!seen.insert(number).second) Bad(name, "the block chain loops");
    const size_t offset = px.headerSize + (number - 1u) * blockSize;
    if (offset + 6 > b.size()) Bad(name, "a block lies past the end of the file");
    ParadoxIndexBlock block;
    block.number = number;
    block.next = ReadWord(b, offset);
    block.previous = ReadWord(b, offset + 2);
    const int lastOffset = static_cast<int16_t>(ReadWord(b, offset + 4));
    const size_t count = lastOffset < 0 ? 0 : lastOffset / px.recordSize + 1;
    if (count > capacity || offset + 6 + count * px.recordSize > b.size()) Bad(name, "a block holds more than fits");
    for (size_t r = 0; r < count; ++r) {
      const size_t at = offset + 6 + r * px.recordSize;
      ParadoxIndexEntry e;
      e.key = b.substr(at, px.KeyLength());
      e.block = FieldWord(b, at + px.KeyLength());
      e.count = FieldWord(b, at + px.KeyLength() + 2);
      e.spare = FieldWord(b, at + px.KeyLength() + 4);
      block.entries.push_back(std::move(e));
    }
    entries += count;
    px.chain.push_back(number);
    number = block.next;
    px.blocks.emplace(block.number, std::move(block));
  }
  if (entries != static_cast<uint32_t>(px.numRecords)) Bad(name, "the header's record count differs from the blocks'");
  if (px.chain.size() != static_cast<size_t>(px.usedBlocks)) Bad(name, "the header's block count differs from the chain");
  if (px.numRecords != 0 && px.blocks.count(px.rootBlock) == 0) Bad(name, "the root block is not on the chain");
  px.DataBlockEntries();  // walks the tree and checks its statistics
  return px;
}

std::vector<ParadoxIndexEntry> ParadoxPrimaryIndex::DataBlockEntries() const {
  std::vector<ParadoxIndexEntry> out;
  if (numRecords == 0) return out;
  // Returns the record count under the block; appends lowest-level entries.
  // Each block sits once in the tree: a block reached twice (an entry
  // pointing back up, or two entries sharing a block) would make the walk
  // loop or repeat itself without end.
  std::set<uint16_t> visited;
  auto walk = [&](auto& self, uint16_t number, int level) -> uint32_t {
    const auto it = blocks.find(number);
    if (it == blocks.end()) Bad(name, "an index entry points to a block that is not on the chain");
    if (!visited.insert(number).second) Bad(name, "an index block is reached twice from the root");
    uint32_t sum = 0;
    for (const auto& e : it->second.entries) {
      if (level > 1) {
        const uint32_t below = self(self, e.block, level - 1);
        if (below != e.count) Bad(name, "an index entry's count differs from the block below");
        const auto child = blocks.find(e.block);
        if (child->second.entries.empty() || child->second.entries.front().key != e.key)
          Bad(name, "an index entry's key differs from the first key of the block below");
      } else {
        out.push_back(e);
      }
      sum += e.count;
    }
    return sum;
  };
  walk(walk, rootBlock, levels);
  return out;
}

std::string BuildParadoxPrimaryIndex(const std::string& headerTemplate,
                                     const std::vector<ParadoxIndexedBlock>& dataBlocks,
                                     uint8_t tableChangeCount1, uint8_t sortOrderCode) {
  if (headerTemplate.size() < ParadoxOffset::DataHeader || (headerTemplate[ParadoxOffset::FileType] != 1 && headerTemplate[ParadoxOffset::FileType] != 4 && headerTemplate[ParadoxOffset::FileType] != 7) ||
      ReadWord(headerTemplate, ParadoxOffset::HeaderSize) != headerTemplate.size())
    throw DataError("The index header to build on is not a primary index header");
  const int recordSize = ReadWord(headerTemplate, ParadoxOffset::RecordSize);
  const int keyLength = recordSize - 6;
  const int blockSize = static_cast<uint8_t>(headerTemplate[ParadoxOffset::MaxTableSize]) * 1024;
  const int leafCapacity = ParadoxIndexLeafCapacity(blockSize, recordSize);
  if (keyLength <= 0 || leafCapacity < 2) throw DataError("The index header to build on does not add up");
  for (const auto& d : dataBlocks)
    if (static_cast<int>(d.firstKey.size()) != keyLength) throw DataError("A key does not have the index's length");

  // Lowest level: entries in key order, blocks filled to leafCapacity.
  std::vector<std::vector<ParadoxIndexEntry>> leaves;
  for (const auto& d : dataBlocks) {
    if (leaves.empty() || static_cast<int>(leaves.back().size()) == leafCapacity) leaves.emplace_back();
    leaves.back().push_back({d.firstKey, d.number, d.recordCount, 0});
  }
  if (leaves.size() > static_cast<size_t>(leafCapacity))
    throw DataError("The table has too many blocks for a two-level index");

  // Block numbers in order of creation: the first two leaves, then the root
  // made when the first leaf overflowed, then the other leaves. On the chain,
  // blocks follow their first keys; the root follows the first leaf.
  std::vector<uint16_t> leafNumbers;
  uint16_t root = 1;
  for (size_t i = 0; i < leaves.size(); ++i) leafNumbers.push_back(static_cast<uint16_t>(i < 2 ? i + 1 : i + 2));
  std::vector<std::pair<uint16_t, std::vector<ParadoxIndexEntry>>> chain;
  if (leaves.size() == 1) {
    chain.emplace_back(1, leaves[0]);
  } else if (leaves.size() > 1) {
    root = 3;
    std::vector<ParadoxIndexEntry> top;
    for (size_t i = 0; i < leaves.size(); ++i) {
      uint32_t sum = 0;
      for (const auto& e : leaves[i]) sum += e.count;
      top.push_back({leaves[i].front().key, leafNumbers[i], static_cast<uint16_t>(sum), 0});
    }
    chain.emplace_back(leafNumbers[0], leaves[0]);
    chain.emplace_back(root, top);
    for (size_t i = 1; i < leaves.size(); ++i) chain.emplace_back(leafNumbers[i], leaves[i]);
  }

  uint16_t highest = 0;
  uint32_t entries = 0;
  for (const auto& [number, list] : chain) {
    highest = std::max(highest, number);
    entries += list.size();
  }
  std::string out = headerTemplate;
  out.resize(headerTemplate.size() + static_cast<size_t>(highest) * blockSize, '\0');
  for (size_t i = 0; i < chain.size(); ++i) {
    const auto& [number, list] = chain[i];
    const size_t offset = headerTemplate.size() + (number - 1u) * blockSize;
    WriteWord(out, offset, i + 1 < chain.size() ? chain[i + 1].first : 0);
    WriteWord(out, offset + 2, i > 0 ? chain[i - 1].first : 0);
    WriteWord(out, offset + 4, static_cast<uint16_t>((static_cast<int>(list.size()) - 1) * recordSize));
    for (size_t r = 0; r < list.size(); ++r) {
      const size_t at = offset + 6 + r * recordSize;
      out.replace(at, keyLength, list[r].key);
      PutFieldWord(out, at + keyLength, list[r].block);
      PutFieldWord(out, at + keyLength + 2, list[r].count);
      PutFieldWord(out, at + keyLength + 4, list[r].spare);
    }
  }
  // Indexes of Paradox 4 and older tables end where the last block's used
  // part ends, rounded up to a whole KiB; later ones end with a whole block.
  if (static_cast<uint8_t>(headerTemplate[ParadoxOffset::FileVersion]) < 10 && !chain.empty()) {
    size_t lastUsed = 0;
    for (const auto& [number, list] : chain)
      if (number == highest) lastUsed = 6 + list.size() * recordSize;
    const size_t end = headerTemplate.size() + (highest - 1u) * blockSize + (lastUsed + 1023) / 1024 * 1024;
    out.resize(std::min(out.size(), end));
  }
  const uint16_t blocks = static_cast<uint16_t>(chain.size());
  WriteLong(out, ParadoxOffset::NumRecords, entries);
  WriteWord(out, ParadoxOffset::UsedBlocks, blocks);
  WriteWord(out, ParadoxOffset::FileBlocks, blocks);
  WriteWord(out, ParadoxOffset::MaxBlocks, blocks);  // blocks in use again, as in every BDE-made index
  WriteWord(out, ParadoxOffset::FirstBlock, blocks ? 1 : 0);
  WriteWord(out, ParadoxOffset::LastBlock, highest);
  WriteWord(out, ParadoxOffset::IndexRootBlock, root);
  out[ParadoxOffset::IndexLevels] = static_cast<char>(leaves.empty() ? 0 : (leaves.size() == 1 ? 1 : 2));
  out[ParadoxOffset::IndexTableTie] = static_cast<char>(ParadoxIndexTableTie(tableChangeCount1, sortOrderCode));
  return out;
}

}  // namespace eleve
