#include "paradox/internal/ParadoxKeyedBlocks.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "common/AsciiCase.h"
#include "common/DataError.h"
#include "paradox/internal/ParadoxIndex.h"
#include "paradox/internal/TableFamily.h"
#include "platform/FileSystem.h"

namespace eleve {

namespace {

constexpr int kIndexHeaderMinimum = ParadoxOffset::DataHeader;

std::vector<std::string> FamilyPaths(const std::string& path) {
  std::vector<std::string> out;
  for (const auto& file : TableFamily(path)) out.push_back(platform::Utf8FromPath(file));
  return out;
}

std::vector<ParadoxKeyField> KeyFieldsOf(const ParadoxHeader& header) {
  std::vector<ParadoxKeyField> fields;
  for (int i = 0; i < header.primaryKeyFields; ++i)
    fields.push_back({header.fields[static_cast<size_t>(i)].type, header.fields[static_cast<size_t>(i)].size});
  return fields;
}

int KeyLengthOf(const ParadoxHeader& header) {
  int length = 0;
  for (int i = 0; i < header.primaryKeyFields; ++i) length += header.fields[static_cast<size_t>(i)].size;
  return length;
}

// The header block of the .PX, checked to belong to the table.
std::string ReadIndexHeader(const ParadoxFile& index, const ParadoxHeader& header) {
  const std::string& path = index.Path();
  const int64_t size = index.Size();
  const auto bad = [&path](const std::string& why) {
    return DataError("The index " + path + " is damaged or does not belong to its table: " + why);
  };
  if (size < kIndexHeaderMinimum) throw bad("the file is too short");
  uint8_t start[kIndexHeaderMinimum];
  index.ReadAt(0, start, sizeof start);
  const int headerSize = ReadWord(start + ParadoxOffset::HeaderSize);
  if (headerSize < kIndexHeaderMinimum || headerSize > size) throw bad("bad header size");
  if (start[ParadoxOffset::FileType] != 1) throw bad("it is no primary index");
  if (ReadWord(start + ParadoxOffset::RecordSize) != KeyLengthOf(header) + 6) throw bad("its key length differs from the table's key");
  if (ReadWord(start + ParadoxOffset::NumFields) != header.primaryKeyFields) throw bad("its key fields differ from the table's");
  if (start[ParadoxOffset::SortOrder] != header.SortOrderCode()) throw bad("its sort order differs from the table's");
  if (start[ParadoxOffset::MaxTableSize] < 1 || start[ParadoxOffset::MaxTableSize] > 32) throw bad("bad block size");
  std::string bytes(static_cast<size_t>(headerSize), '\0');
  index.ReadAt(0, bytes.data(), bytes.size());
  return bytes;
}

}  // namespace

std::string ParadoxKeyedBlocks::CheckedIndexPath(const ParadoxHeader& header, const std::string& path) {
  if (header.fileType != 0 || header.primaryKeyFields <= 0 ||
      header.primaryKeyFields > static_cast<int>(header.fields.size()))
    throw DataError("The table " + path + " is damaged or is no Paradox table: its key does not add up");
  std::string indexPath;
  for (const auto& file : TableFamily(path)) {
    if (AsciiLowered(platform::Utf8FromPath(file.extension())) == ".px") indexPath = platform::Utf8FromPath(file);
  }
  if (indexPath.empty()) throw DataError("The table " + path + " has a primary key but no index file (.PX)");
  const std::string why = ParadoxCollation::UnsupportedReason(header.sortOrder, header.SortOrderCode(), KeyFieldsOf(header),
                                                              ParadoxCollation::TextOrder::ByteOrderText);
  if (!why.empty()) throw DataError("The table " + path + " cannot be kept in key order: " + why);
  const std::string indexHeader = ReadIndexHeader(ParadoxFile(indexPath, ParadoxFile::Mode::Read), header);
  ParadoxSecondaryIndex::Checked(header, path, FamilyPaths(path), static_cast<uint8_t>(indexHeader[ParadoxOffset::IndexTableTie]));
  return indexPath;
}

void ParadoxKeyedBlocks::CheckIndexesWritable(const ParadoxHeader& header, const std::string& indexPath) {
  const ParadoxFile index(indexPath, ParadoxFile::Mode::ReadWrite);
  const std::string stored = ReadIndexHeader(index, header);
  for (const auto& files : ParadoxSecondaryIndex::Checked(header, indexPath, FamilyPaths(indexPath),
                                                          static_cast<uint8_t>(stored[ParadoxOffset::IndexTableTie]))) {
    const ParadoxFile records(files.records, ParadoxFile::Mode::ReadWrite);
    const ParadoxFile secondaryIndex(files.index, ParadoxFile::Mode::ReadWrite);
  }
}

ParadoxCollation ParadoxKeyedBlocks::KeyOrder(const ParadoxHeader& header) {
  return ParadoxCollation(header.sortOrder, header.SortOrderCode(), KeyFieldsOf(header),
                          ParadoxCollation::TextOrder::ByteOrderText);
}

void ParadoxKeyedBlocks::EmptyIndex(const ParadoxHeader& header, const std::string& indexPath) {
  ParadoxFile index(indexPath, ParadoxFile::Mode::ReadWrite);
  const std::string stored = ReadIndexHeader(index, header);
  // The secondary indexes, found and checked while the primary index is as it was.
  const auto secondary = ParadoxSecondaryIndex::Checked(header, indexPath, FamilyPaths(indexPath),
                                                        static_cast<uint8_t>(stored[ParadoxOffset::IndexTableTie]));
  const std::string emptied = BuildParadoxPrimaryIndex(stored, {}, header.ChangeCount(), header.SortOrderCode());
  index.WriteAt(0, emptied.data(), emptied.size());
  index.Truncate(static_cast<int64_t>(emptied.size()));
  for (const auto& files : secondary) ParadoxSecondaryIndex::Empty(files);
}

ParadoxKeyedBlocks::ParadoxKeyedBlocks(ParadoxDataFile& file, const ParadoxBlockChain& chain, const std::string& indexPath,
                                       IndexWrites writes)
    : file_(file), keyLength_(KeyLengthOf(file.Header())), writes_(writes) {
  const ParadoxHeader& header = file.Header();
  collation_ = std::make_unique<ParadoxCollation>(KeyOrder(header));
  index_ = std::make_unique<ParadoxFile>(indexPath, ParadoxFile::Mode::ReadWrite);
  indexHeader_ = ReadIndexHeader(*index_, header);
  for (const auto& files : ParadoxSecondaryIndex::Checked(header, file.Path(), FamilyPaths(file.Path()),
                                                          static_cast<uint8_t>(indexHeader_[ParadoxOffset::IndexTableTie])))
    secondary_.push_back(std::make_unique<ParadoxSecondaryIndex>(header, files));

  const int recordSize = header.recordSize;
  std::string previousKey;
  for (const auto& [number, blockHeader] : chain) {
    const int count = blockHeader.RecordCount(recordSize);
    storedPrevious_.push_back(static_cast<uint16_t>(blockHeader.previous));
    if (count == 0) throw DataError("The table " + file.Path() + " holds an empty block; it cannot be kept in key order");
    const std::string records = ReadBlockRecords(static_cast<uint16_t>(number), count);
    for (int r = 0; r < count; ++r) {
      const std::string_view key(records.data() + static_cast<size_t>(r) * recordSize, static_cast<size_t>(keyLength_));
      if (!collation_->Knows(key))
        throw DataError("The table " + file.Path() + " holds keys whose order under its sort order '" + header.sortOrder +
                        "' is not known (only digits and blanks are); empty it first");
      if (!previousKey.empty() && !collation_->Less(previousKey, key))
        throw DataError("The table " + file.Path() + " holds records out of key order or a key twice");
      previousKey.assign(key);
      for (auto& index : secondary_)
        index->Add(std::string_view(records).substr(static_cast<size_t>(r) * recordSize, static_cast<size_t>(recordSize)),
                   static_cast<uint16_t>(number));
    }
    blocks_.push_back({static_cast<uint16_t>(number), count, records.substr(0, static_cast<size_t>(keyLength_))});
  }

  // The index of more levels than we build is refused, and so is a table
  // too large for the index we build.
  std::string stored(static_cast<size_t>(index_->Size()), '\0');
  index_->ReadAt(0, stored.data(), stored.size());
  if (stored.size() > ParadoxOffset::IndexLevels && static_cast<uint8_t>(stored[ParadoxOffset::IndexLevels]) > 2)
    throw DataError("The index " + indexPath + " has more levels than can be written");
  indexBlockLimit_ = ParadoxIndexBlockLimit(indexHeader_);
  CheckIndexRoom(blocks_.size());
  for (auto& index : secondary_) index->Seal();
}

ParadoxKeyedBlocks::~ParadoxKeyedBlocks() = default;

std::string ParadoxKeyedBlocks::BuildIndex(const std::vector<Block>& blocks) const {
  std::vector<ParadoxIndexedBlock> indexed;
  indexed.reserve(blocks.size());
  for (const auto& block : blocks)
    indexed.push_back({block.firstKey, block.number, static_cast<uint16_t>(block.count)});
  return BuildParadoxPrimaryIndex(indexHeader_, indexed, Header().ChangeCount(), Header().SortOrderCode());
}

std::string ParadoxKeyedBlocks::ReadBlockRecords(uint16_t number, int count) const {
  std::string records(static_cast<size_t>(count) * Header().recordSize, '\0');
  file_.ReadRecords(number, 0, records.data(), records.size());
  return records;
}

void ParadoxKeyedBlocks::WriteBlock(uint16_t number, uint16_t next, uint16_t previous, const std::string& records) {
  const ParadoxBlockHeader links{next, previous, static_cast<int>(records.size()) - Header().recordSize};
  if (Header().BlockOffset(number) + Header().blockSize > file_.Size()) {
    // A block past the file's end is on no chain yet: written whole.
    file_.WriteBlock(number, links, records);
    return;
  }
  // A block on the chain within one page of the file: one write, which a
  // killed process cannot cut, so its records and count change together (a
  // record inserted mid-block, or a split, never hides another one).
  constexpr int64_t kPage = 4096;
  const int64_t at = Header().BlockOffset(number);
  const int64_t end = at + kParadoxBlockHeaderSize + static_cast<int64_t>(records.size());
  if (at / kPage == (end - 1) / kPage) {
    file_.WriteLinksCountAndRecords(number, links, records);
    return;
  }
  // Across pages: its records first, then its links and count. A process
  // killed inside a write may leave it cut at a page boundary; this way the
  // count never covers records that are not all written.
  file_.WriteRecords(number, 0, records);
  file_.WriteLinksAndCount(number, links);
}

void ParadoxKeyedBlocks::RepairAfterInterruption() {
  // The back links as read at Open; blocks_ may have grown since.
  for (size_t i = 1; i < storedPrevious_.size() && i < blocks_.size(); ++i) {
    if (storedPrevious_[i] != blocks_[i - 1].number) {
      file_.WritePreviousLink(blocks_[i].number, blocks_[i - 1].number);
      storedPrevious_[i] = blocks_[i - 1].number;
    }
  }
  std::string stored(static_cast<size_t>(index_->Size()), '\0');
  index_->ReadAt(0, stored.data(), stored.size());
  const std::string wantedBytes = BuildIndex(blocks_);
  bool inStep = false;
  try {
    const auto current = ParadoxPrimaryIndex::Parse(stored, index_->Path());
    const auto wanted = ParadoxPrimaryIndex::Parse(wantedBytes, "rebuilt");
    inStep = current.DataBlockEntries() == wanted.DataBlockEntries() && current.levels == wanted.levels &&
             current.tableChangeTie == wanted.tableChangeTie;
  } catch (const DataError&) {
    inStep = false;  // a damaged index is rebuilt from the data
  }
  if (!inStep) {
    index_->WriteAt(0, wantedBytes.data(), wantedBytes.size());
    if (index_->Size() > static_cast<int64_t>(wantedBytes.size())) index_->Truncate(static_cast<int64_t>(wantedBytes.size()));
  }
  for (auto& index : secondary_)
    if (!index->InStep()) index->Write();
  storedPrevious_.clear();
}

void ParadoxKeyedBlocks::Place(std::string_view record) {
  const ParadoxHeader& header = Header();
  const int recordSize = header.recordSize;
  const std::string key(record.substr(0, static_cast<size_t>(keyLength_)));
  const std::string recordBytes(record);
  if (!collation_->Knows(key))
    throw DataError("The key cannot be kept in order under the table's sort order '" + header.sortOrder +
                    "': its text may hold only digits and blanks");

  // The block whose key range holds the key: the last one starting at or
  // before it, or the first block for a key before every other.
  const auto after = std::upper_bound(blocks_.begin(), blocks_.end(), key, [this](const std::string& k, const Block& b) {
    return collation_->Less(k, b.firstKey);
  });
  const size_t target = after == blocks_.begin() ? 0 : static_cast<size_t>(after - blocks_.begin()) - 1;

  std::string records;
  int position = 0;
  if (!blocks_.empty()) {
    const Block& block = blocks_[target];
    records = ReadBlockRecords(block.number, block.count);
    int low = 0, high = block.count;  // first record whose key is not below the new one
    while (low < high) {
      const int middle = (low + high) / 2;
      if (collation_->Less(std::string_view(records).substr(static_cast<size_t>(middle) * recordSize, keyLength_), key))
        low = middle + 1;
      else
        high = middle;
    }
    position = low;
    if (position < block.count &&
        collation_->Compare(std::string_view(records).substr(static_cast<size_t>(position) * recordSize, keyLength_), key) == 0)
      throw DataError("Key violation");
  }

  const int perBlock = header.RecordsPerBlock();
  if (!blocks_.empty() && blocks_[target].count < perBlock) {
    // Room in the block: the record goes in its place, the block is written whole at once.
    records.insert(static_cast<size_t>(position) * recordSize, recordBytes);
    const uint16_t number = blocks_[target].number;
    PrepareSecondary({{recordBytes, number}});
    const uint16_t nextNumber = target + 1 < blocks_.size() ? blocks_[target + 1].number : 0;
    const uint16_t previousNumber = target > 0 ? blocks_[target - 1].number : 0;
    WriteBlock(number, nextNumber, previousNumber, records);
    Block& block = blocks_[target];
    ++block.count;
    block.firstKey = records.substr(0, static_cast<size_t>(keyLength_));
    return;
  }

  const int fresh = header.fileBlocks + 1;
  if (fresh > 0xFFFF) throw DataError("The table " + file_.Path() + " is full");
  CheckIndexRoom(blocks_.size() + 1);
  const auto freshNumber = static_cast<uint16_t>(fresh);
  const bool atTheEnd = blocks_.empty() || (target + 1 == blocks_.size() && position == blocks_[target].count);
  if (atTheEnd) {
    // After the table's last key: a new last block holding the record alone,
    // then the link to it from the block before.
    const uint16_t previousNumber = blocks_.empty() ? 0 : blocks_.back().number;
    PrepareSecondary({{recordBytes, freshNumber}});
    WriteBlock(freshNumber, 0, previousNumber, recordBytes);
    if (previousNumber != 0)
      file_.WriteNextLink(previousNumber, freshNumber);
    else
      file_.SetFirstBlock(freshNumber);
    file_.SetLastBlock(freshNumber);
    blocks_.push_back({freshNumber, 1, key});
  } else {
    // A full block splits: its lower half stays, the upper half moves to a
    // new block linked right after it. The new block is written first (not
    // yet on the chain), then the back link of the block after, then the
    // block itself, whose forward link puts the new block on the chain.
    records.insert(static_cast<size_t>(position) * recordSize, recordBytes);
    const int total = perBlock + 1;
    const int lower = (total + 1) / 2;
    const std::string lowerRecords = records.substr(0, static_cast<size_t>(lower) * recordSize);
    const std::string upperRecords = records.substr(static_cast<size_t>(lower) * recordSize);
    const uint16_t splitNumber = blocks_[target].number;
    const uint16_t afterNumber = target + 1 < blocks_.size() ? blocks_[target + 1].number : 0;
    const uint16_t beforeNumber = target > 0 ? blocks_[target - 1].number : 0;
    // Every record of the upper half now lives in the new block.
    std::vector<ParadoxPlacedRecord> placed;
    if (position < lower) placed.emplace_back(recordBytes, splitNumber);
    for (size_t at = 0; at < upperRecords.size(); at += static_cast<size_t>(recordSize))
      placed.emplace_back(std::string_view(upperRecords).substr(at, static_cast<size_t>(recordSize)), freshNumber);
    PrepareSecondary(placed);
    WriteBlock(freshNumber, afterNumber, splitNumber, upperRecords);
    if (afterNumber != 0)
      file_.WritePreviousLink(afterNumber, freshNumber);
    else
      file_.SetLastBlock(freshNumber);
    WriteBlock(splitNumber, freshNumber, beforeNumber, lowerRecords);
    blocks_[target].count = lower;
    blocks_[target].firstKey = lowerRecords.substr(0, static_cast<size_t>(keyLength_));
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(target) + 1,
                   Block{freshNumber, total - lower, upperRecords.substr(0, static_cast<size_t>(keyLength_))});
  }
  file_.SetBlockCount(fresh);
}

void ParadoxKeyedBlocks::CheckIndexRoom(size_t blocks) const {
  // What BuildParadoxPrimaryIndex refuses, refused before anything is written.
  if (blocks > indexBlockLimit_) throw DataError("The table has too many blocks for a two-level index");
}

void ParadoxKeyedBlocks::PrepareSecondary(const std::vector<ParadoxPlacedRecord>& placed) {
  if (writes_ == IndexWrites::Held) {
    // Built again from the data blocks when written: only the room is
    // checked, so that a run's cost grows with its records and no faster.
    for (auto& index : secondary_) index->CheckRoom(static_cast<size_t>(Header().numRecords) + 1);
    return;
  }
  for (auto& index : secondary_) index->Prepare(placed);
}

void ParadoxKeyedBlocks::BringIndexesInStep() {
  indexesHeld_ = true;
  if (writes_ == IndexWrites::Held) return;
  for (auto& index : secondary_) index->Apply();
  WriteIndexes();
}

void ParadoxKeyedBlocks::WriteHeldIndexes() {
  if (indexesHeld_) WriteIndexes();
}

void ParadoxKeyedBlocks::WriteIndexes() {
  const std::string index = BuildIndex(blocks_);
  index_->WriteAt(0, index.data(), index.size());
  if (index_->Size() > static_cast<int64_t>(index.size())) index_->Truncate(static_cast<int64_t>(index.size()));
  if (writes_ == IndexWrites::Held && !secondary_.empty()) {
    // The secondary indexes' entries, from the records each block holds now.
    for (auto& secondary : secondary_) secondary->Clear();
    for (const Block& block : blocks_) {
      const std::string records = ReadBlockRecords(block.number, block.count);
      const auto recordSize = static_cast<size_t>(Header().recordSize);
      for (size_t at = 0; at < records.size(); at += recordSize)
        for (auto& secondary : secondary_) secondary->Add(std::string_view(records).substr(at, recordSize), block.number);
    }
    for (auto& secondary : secondary_) secondary->Seal();
  }
  for (auto& secondary : secondary_) secondary->Write();
  indexesHeld_ = false;
}

}  // namespace eleve
