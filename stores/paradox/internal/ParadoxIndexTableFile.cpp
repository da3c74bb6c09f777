/*
 * Loads a table file into memory and derives the per-block entries a primary index is built from.
 * Load fills the header and blocks; the other methods work from those alone, without reading the
 * file again.
 */
#include "paradox/internal/ParadoxIndexTableFile.h"

#include "common/DataError.h"
#include "paradox/internal/ParadoxFile.h"
#include "paradox/ParadoxFormat.h"

namespace eleve {

int ParadoxIndexTableFile::KeyLength() const {
  int length = 0;
  // Key fields of 4 and 10 bytes give 14; the second bound stops a key count larger than the field
  // list from reading past it.
  for (size_t i = 0; i < static_cast<size_t>(header.primaryKeyFields) && i < header.fields.size(); ++i)
    length += header.fields[i].size;
  return length;
}

std::vector<ParadoxIndexedBlock> ParadoxIndexTableFile::IndexedBlocks() const {
  std::vector<ParadoxIndexedBlock> out;
  // A block without records has no first key to take, so it gets no entry.
  for (const auto& block : blocks)
    if (!block.records.empty())
      out.push_back({KeyOf(block.records.front()), block.number, static_cast<uint16_t>(block.records.size())});
  return out;
}

ParadoxIndexTableFile ParadoxIndexTableFile::Load(const std::string& path) {
  const ParadoxFile file(path, ParadoxFile::Mode::Read);
  const ParadoxHeader h = ReadParadoxHeader(file, ParadoxFileKinds::AnyRecordFile);
  const auto refuse = [&](const std::string& why) {
    throw DataError("'" + path + "' is not a readable Paradox table: " + why);
  };
  if (h.encrypted) refuse("it is protected by a password");
  if (h.primaryKeyFields < 0 || static_cast<size_t>(h.primaryKeyFields) > h.fields.size())
    refuse("the header does not add up");

  ParadoxIndexTableFile t;
  t.header = h;
  // An empty table returns with its header alone, its chain unread.
  if (h.numRecords == 0) return t;
  for (const auto& [number, blockHeader] : ReadParadoxBlockChain(file, h)) {
    ParadoxIndexDataBlock block;
    block.number = static_cast<uint16_t>(number);
    block.next = static_cast<uint16_t>(blockHeader.next);
    block.previous = static_cast<uint16_t>(blockHeader.previous);
    // Sized by the block's record count, leaving out unused space: 3 records of 20 bytes make 60,
    // cut below at 0, 20 and 40.
    std::string bytes(static_cast<size_t>(blockHeader.RecordCount(h.recordSize)) * h.recordSize, '\0');
    file.ReadAt(h.BlockOffset(number) + kParadoxBlockHeaderSize, bytes.data(), bytes.size());
    for (size_t at = 0; at < bytes.size(); at += h.recordSize) block.records.push_back(bytes.substr(at, h.recordSize));
    t.blocks.push_back(std::move(block));
  }
  return t;
}

}  // namespace eleve
