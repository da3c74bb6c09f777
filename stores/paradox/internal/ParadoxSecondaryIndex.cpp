#include "paradox/internal/ParadoxSecondaryIndex.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>

#include "common/AsciiCase.h"
#include "common/DataError.h"
#include "common/Coding.h"
#include "paradox/internal/ParadoxIndex.h"
#include "paradox/internal/ParadoxIndexTableFile.h"
#include "platform/FileSystem.h"

namespace eleve {

namespace {

constexpr int kIndexHeaderMinimum = ParadoxOffset::DataHeader;
constexpr uint8_t kNumberedRecordFile = 5, kCompositeRecordFile = 8;  // on keyed tables
constexpr uint8_t kNumberedIndexFile = 4, kCompositeIndexFile = 7;

// The block number closing each entry, stored like a short field.
std::string StoredShort(uint16_t value) {
  const uint16_t stored = value ^ 0x8000;
  return {static_cast<char>(stored >> 8), static_cast<char>(stored & 0xFF)};
}

std::string HeaderBytes(const ParadoxHeader& header) { return std::string(header.bytes.begin(), header.bytes.end()); }

// The header block of an index file, as stored.
std::string ReadIndexFileHeader(const ParadoxFile& file) {
  if (file.Size() < kIndexHeaderMinimum) throw DataError("The index " + file.Path() + " is damaged: the file is too short");
  std::string start(kIndexHeaderMinimum, '\0');
  file.ReadAt(0, start.data(), start.size());
  const uint16_t size = ReadWord(start, ParadoxOffset::HeaderSize);
  if (size < kIndexHeaderMinimum || size > file.Size()) throw DataError("The index " + file.Path() + " is damaged: bad header size");
  std::string bytes(size, '\0');
  file.ReadAt(0, bytes.data(), bytes.size());
  return bytes;
}

int TableFieldIndex(const ParadoxHeader& table, const std::string& name) {
  for (size_t i = 0; i < table.fields.size(); ++i)
    if (SameIgnoringAsciiCase(table.fields[i].name, name)) return static_cast<int>(i);
  return -1;
}

// The kind of a family member: 'x' or 'y' and the suffix after it ("06",
// "g0"), or nothing for a file that is no part of a secondary index. Other
// .X??/.Y?? files are reported as indexes we do not know.
std::optional<std::pair<char, std::string>> SecondaryPart(const std::string& path) {
  const std::string e = AsciiLowered(platform::Utf8FromPath(platform::PathFromUtf8(path).extension()));
  if (e.size() != 4 || (e[1] != 'x' && e[1] != 'y') || !IsAsciiAlphanumeric(e[2]) || !IsAsciiAlphanumeric(e[3]))
    return std::nullopt;
  return std::make_pair(e[1], e.substr(2));
}

bool KnownSuffix(const std::string& suffix) {
  const bool numbered = IsAsciiDigit(suffix[0]) && IsAsciiDigit(suffix[1]);
  const bool composite = suffix[0] == 'g' && IsAsciiDigit(suffix[1]);
  return numbered || composite;
}

void CheckOne(const ParadoxHeader& table, const std::string& tablePath, const ParadoxSecondaryFiles& files,
              bool composite, uint8_t primaryTie) {
  const auto refuse = [&](const std::string& why) {
    return DataError("The table " + tablePath + " has a secondary index (" +
                     platform::Utf8FromPath(platform::PathFromUtf8(files.records).filename()) + ") which cannot be kept: " + why);
  };
  const ParadoxFile recordFile(files.records, ParadoxFile::Mode::Read);
  const ParadoxHeader x = ReadParadoxHeader(recordFile, ParadoxFileKinds::AnyRecordFile);
  if (x.fileType != (composite ? kCompositeRecordFile : kNumberedRecordFile)) throw refuse("its record file is of an unknown kind");
  if (x.encrypted) throw refuse("it is protected by a password");
  if (x.version < 10) throw refuse("it is of a file version whose layout of these files is not known");
  const size_t count = x.fields.size();
  const auto keyFields = static_cast<size_t>(table.primaryKeyFields);
  if (count < keyFields + 2 || x.primaryKeyFields != static_cast<int>(count) - 1) throw refuse("its fields do not add up");
  const ParadoxField& last = x.fields.back();
  if (last.name != "Blk Num" || last.type != ParadoxType::Short || last.size != 2) throw refuse("its fields do not add up");
  const size_t indexed = count - 1 - keyFields;
  if (!composite && indexed != 1) throw refuse("its fields do not add up");
  for (size_t k = 0; k < keyFields; ++k) {
    const ParadoxField& mine = x.fields[indexed + k];
    const ParadoxField& theirs = table.fields[k];
    if (!SameIgnoringAsciiCase(mine.name, theirs.name) || mine.type != theirs.type || mine.size != theirs.size)
      throw refuse("its fields differ from the table's key");
  }
  // After the field names, one word per field; an indexed field's is its
  // number in the table, the top bit marking a descending field.
  const std::string bytes = HeaderBytes(x);
  const size_t names = bytes.find(std::string("Blk Num\0", 8));
  if (names == std::string::npos || names + 8 + 2 * count > bytes.size()) throw refuse("its header does not add up");
  for (size_t f = 0; f < indexed; ++f) {
    const int at = TableFieldIndex(table, x.fields[f].name);
    if (at < 0 || table.fields[at].type != x.fields[f].type || table.fields[at].size != x.fields[f].size)
      throw refuse("it indexes a field the table does not have");
    const uint16_t word = ReadWord(bytes, names + 8 + 2 * f);
    if (word & 0x8000) throw refuse("it sorts a field in descending order");
    if ((word & 0x7FFF) != at + 1) throw refuse("its header does not add up");
    if (composite && x.fields[f].type == ParadoxType::Alpha)
      throw refuse("a composite index over text may ignore letter case, which its files do not tell");
  }
  const uint8_t sortOrder = table.bytes[ParadoxOffset::SortOrder];
  if (x.bytes[ParadoxOffset::SortOrder] != sortOrder) throw refuse("its sort order differs from the table's");
  std::vector<ParadoxKeyField> order;
  for (size_t f = 0; f + 1 < count; ++f)
    order.push_back({x.fields[f].type, x.fields[f].size});
  const std::string why = ParadoxCollation::UnsupportedReason(table.sortOrder, sortOrder, order);
  if (!why.empty()) throw refuse(why);
  // Bytes tying the record file to the table's primary index, which the
  // engine rewrites with the tie it computes.
  if (x.bytes[ParadoxOffset::IndexTableTie] != 0xFF || x.bytes[ParadoxOffset::SecondaryIndexTie] != primaryTie ||
      primaryTie != ParadoxIndexTableTie(table.bytes[ParadoxOffset::ChangeCount1], sortOrder))
    throw refuse("it is out of date with the table's primary index");

  const ParadoxFile indexFile(files.index, ParadoxFile::Mode::Read);
  const std::string y = ReadIndexFileHeader(indexFile);
  int keyLength = 0;
  for (size_t f = 0; f + 1 < count; ++f) keyLength += x.fields[f].size;
  if (static_cast<uint8_t>(y[ParadoxOffset::FileType]) != (composite ? kCompositeIndexFile : kNumberedIndexFile) ||
      ReadWord(y, ParadoxOffset::RecordSize) != keyLength + 6 || ReadWord(y, ParadoxOffset::NumFields) != count - 1 || static_cast<uint8_t>(y[ParadoxOffset::SortOrder]) != sortOrder ||
      static_cast<uint8_t>(y[ParadoxOffset::MaxTableSize]) < 1 || static_cast<uint8_t>(y[ParadoxOffset::MaxTableSize]) > 32)
    throw refuse("its index file does not belong to its record file");
  if (static_cast<uint8_t>(y[ParadoxOffset::IndexTableTie]) != ParadoxSecondaryIndexTie(x.bytes[ParadoxOffset::ChangeCount1], sortOrder))
    throw refuse("its index file is out of date with its record file");
  if (static_cast<uint8_t>(y[ParadoxOffset::IndexLevels]) > 2) throw refuse("its index file has more levels than can be written");
}

}  // namespace

uint8_t ParadoxSecondaryIndexTie(uint8_t recordFileChangeCount, uint8_t sortOrderCode) {
  // The rule that ties a primary index to its table.
  return ParadoxIndexTableTie(recordFileChangeCount, sortOrderCode);
}

std::vector<ParadoxSecondaryFiles> ParadoxSecondaryIndex::Checked(const ParadoxHeader& header, const std::string& tablePath,
                                                                  const std::vector<std::string>& family, uint8_t primaryTie) {
  std::map<std::string, ParadoxSecondaryFiles> bySuffix;
  for (const auto& path : family) {
    const auto part = SecondaryPart(path);
    if (!part) continue;
    if (!KnownSuffix(part->second))
      throw DataError("The table " + tablePath + " has an index of an unknown kind (" +
                      platform::Utf8FromPath(platform::PathFromUtf8(path).filename()) + ")");
    (part->first == 'x' ? bySuffix[part->second].records : bySuffix[part->second].index) = path;
  }
  std::vector<ParadoxSecondaryFiles> out;
  for (const auto& [suffix, files] : bySuffix) {
    if (files.records.empty() || files.index.empty())
      throw DataError("The table " + tablePath + " has a secondary index missing one of its two files (" +
                      platform::Utf8FromPath(platform::PathFromUtf8(files.records.empty() ? files.index : files.records).filename()) + ")");
    CheckOne(header, tablePath, files, suffix[0] == 'g', primaryTie);
    out.push_back(files);
  }
  return out;
}

void ParadoxSecondaryIndex::Empty(const ParadoxSecondaryFiles& files) {
  ParadoxFile recordFile(files.records, ParadoxFile::Mode::ReadWrite);
  const ParadoxHeader x = ReadParadoxHeader(recordFile, ParadoxFileKinds::AnyRecordFile);
  std::string start = HeaderBytes(x).substr(0, kIndexHeaderMinimum);
  WriteLong(start, ParadoxOffset::NumRecords, 0);
  for (int at : {ParadoxOffset::UsedBlocks, ParadoxOffset::FileBlocks, ParadoxOffset::FirstBlock, ParadoxOffset::LastBlock,
                 ParadoxOffset::MaxBlocks, ParadoxOffset::FirstFreeBlock})
    WriteWord(start, static_cast<size_t>(at), 0);
  recordFile.WriteAt(0, start.data(), start.size());
  recordFile.Truncate(x.headerSize);

  ParadoxFile indexFile(files.index, ParadoxFile::Mode::ReadWrite);
  const uint8_t sortOrder = x.bytes[ParadoxOffset::SortOrder];
  const std::string emptied =
      BuildParadoxPrimaryIndex(ReadIndexFileHeader(indexFile), {}, x.bytes[ParadoxOffset::ChangeCount1], sortOrder);
  indexFile.WriteAt(0, emptied.data(), emptied.size());
  indexFile.Truncate(static_cast<int64_t>(emptied.size()));
}

ParadoxSecondaryIndex::ParadoxSecondaryIndex(const ParadoxHeader& header, const ParadoxSecondaryFiles& files) {
  recordFile_ = std::make_unique<ParadoxFile>(files.records, ParadoxFile::Mode::ReadWrite);
  indexFile_ = std::make_unique<ParadoxFile>(files.index, ParadoxFile::Mode::ReadWrite);
  const ParadoxHeader x = ReadParadoxHeader(*recordFile_, ParadoxFileKinds::AnyRecordFile);
  recordHeader_ = HeaderBytes(x);
  indexHeader_ = ReadIndexFileHeader(*indexFile_);
  recordSize_ = x.recordSize;
  blockSize_ = x.blockSize;
  sortOrderCode_ = header.bytes[ParadoxOffset::SortOrder];
  std::vector<ParadoxKeyField> order;
  for (size_t f = 0; f + 1 < x.fields.size(); ++f) {
    const int at = TableFieldIndex(header, x.fields[f].name);
    if (at < 0) throw DataError("The secondary index " + files.records + " indexes a field the table does not have");
    sources_.emplace_back(header.fields[at].offset, header.fields[at].size);
    order.push_back({x.fields[f].type, x.fields[f].size});
  }
  collation_ = std::make_unique<ParadoxCollation>(header.sortOrder, sortOrderCode_, order);
  // Build's limits: block numbers in a word, and the blocks a two-level
  // index file over them can point at.
  const size_t perBlock = static_cast<size_t>((blockSize_ - kParadoxBlockHeaderSize) / recordSize_);
  entryLimit_ = perBlock * std::min<size_t>(0xFFFF, ParadoxIndexBlockLimit(indexHeader_));
}

ParadoxSecondaryIndex::~ParadoxSecondaryIndex() = default;

std::string ParadoxSecondaryIndex::EntryOf(std::string_view record, uint16_t block) const {
  std::string entry;
  entry.reserve(static_cast<size_t>(recordSize_));
  for (const auto& [offset, size] : sources_) entry.append(record.substr(static_cast<size_t>(offset), static_cast<size_t>(size)));
  return entry + StoredShort(block);
}

void ParadoxSecondaryIndex::Add(std::string_view record, uint16_t block) { entries_.push_back(EntryOf(record, block)); }

void ParadoxSecondaryIndex::Seal() {
  const size_t keyLength = static_cast<size_t>(collation_->KeyLength());
  std::sort(entries_.begin(), entries_.end(), [&](const std::string& a, const std::string& b) {
    return collation_->Less(std::string_view(a).substr(0, keyLength), std::string_view(b).substr(0, keyLength));
  });
  prepared_.clear();
}

void ParadoxSecondaryIndex::Clear() {
  entries_.clear();
  prepared_.clear();
}

void ParadoxSecondaryIndex::CheckRoom(size_t records) const {
  if (records > entryLimit_) throw DataError("The secondary index " + recordFile_->Path() + " is full");
}

std::pair<std::vector<std::string>::iterator, bool> ParadoxSecondaryIndex::Find(const std::string& entry) {
  const size_t keyLength = static_cast<size_t>(collation_->KeyLength());
  const std::string_view key = std::string_view(entry).substr(0, keyLength);
  const auto at = std::lower_bound(entries_.begin(), entries_.end(), key, [&](const std::string& e, std::string_view k) {
    return collation_->Less(std::string_view(e).substr(0, keyLength), k);
  });
  return {at, at != entries_.end() && collation_->Compare(std::string_view(*at).substr(0, keyLength), key) == 0};
}

void ParadoxSecondaryIndex::Prepare(const std::vector<ParadoxPlacedRecord>& placed) {
  std::vector<std::string> prepared;
  size_t added = 0;
  for (const auto& [record, block] : placed) {
    prepared.push_back(EntryOf(record, block));
    if (!Find(prepared.back()).second) ++added;
  }
  CheckRoom(entries_.size() + added);
  prepared_ = std::move(prepared);
}

void ParadoxSecondaryIndex::Apply() {
  for (std::string& entry : prepared_) {
    const auto [at, held] = Find(entry);
    if (held)
      *at = std::move(entry);  // a record that moved to another block
    else
      entries_.insert(at, std::move(entry));
  }
  prepared_.clear();
}

void ParadoxSecondaryIndex::Build(const std::vector<std::string>& entries, std::string& recordBytes,
                                  std::string& indexBytes) const {
  // Blocks filled completely in key order, numbered and chained in that order.
  const size_t perBlock = static_cast<size_t>((blockSize_ - kParadoxBlockHeaderSize) / recordSize_);
  const size_t blocks = (entries.size() + perBlock - 1) / perBlock;
  if (blocks > 0xFFFF) throw DataError("The secondary index " + recordFile_->Path() + " is full");
  const size_t keyLength = static_cast<size_t>(collation_->KeyLength());
  recordBytes = recordHeader_;
  recordBytes.resize(recordHeader_.size() + blocks * static_cast<size_t>(blockSize_), '\0');
  std::vector<ParadoxIndexedBlock> indexed;
  for (size_t b = 0; b < blocks; ++b) {
    const size_t first = b * perBlock;
    const size_t count = std::min(perBlock, entries.size() - first);
    const size_t at = recordHeader_.size() + b * static_cast<size_t>(blockSize_);
    const auto number = static_cast<uint16_t>(b + 1);
    WriteWord(recordBytes, at, b + 1 < blocks ? static_cast<uint16_t>(number + 1) : 0);
    WriteWord(recordBytes, at + 2, static_cast<uint16_t>(b));
    WriteWord(recordBytes, at + 4, static_cast<uint16_t>((count - 1) * static_cast<size_t>(recordSize_)));
    for (size_t r = 0; r < count; ++r)
      recordBytes.replace(at + kParadoxBlockHeaderSize + r * static_cast<size_t>(recordSize_), static_cast<size_t>(recordSize_),
                          entries[first + r]);
    indexed.push_back({entries[first].substr(0, keyLength), number, static_cast<uint16_t>(count)});
  }
  WriteLong(recordBytes, ParadoxOffset::NumRecords, static_cast<uint32_t>(entries.size()));
  for (int at : {ParadoxOffset::UsedBlocks, ParadoxOffset::FileBlocks, ParadoxOffset::LastBlock, ParadoxOffset::MaxBlocks})
    WriteWord(recordBytes, static_cast<size_t>(at), static_cast<uint16_t>(blocks));
  WriteWord(recordBytes, ParadoxOffset::FirstBlock, blocks ? 1 : 0);
  WriteWord(recordBytes, ParadoxOffset::FirstFreeBlock, 0);

  const auto changeCount = static_cast<uint8_t>(recordHeader_[ParadoxOffset::ChangeCount1]);
  indexBytes = BuildParadoxPrimaryIndex(indexHeader_, indexed, changeCount, sortOrderCode_);
}

void ParadoxSecondaryIndex::Write() {
  std::string records, index;
  Build(entries_, records, index);
  // The record file first; its index, which a reader checks against it, last.
  for (auto& [file, bytes] : {std::pair{recordFile_.get(), &records}, std::pair{indexFile_.get(), &index}}) {
    file->WriteAt(0, bytes->data(), bytes->size());
    if (file->Size() > static_cast<int64_t>(bytes->size())) file->Truncate(static_cast<int64_t>(bytes->size()));
  }
}

bool ParadoxSecondaryIndex::InStep() const {
  try {
    const auto stored = ParadoxIndexTableFile::Load(recordFile_->Path());
    std::vector<std::string> records;
    for (const auto& block : stored.blocks) records.insert(records.end(), block.records.begin(), block.records.end());
    if (records != entries_ || static_cast<size_t>(stored.header.numRecords) != entries_.size()) return false;
    std::string bytes(static_cast<size_t>(indexFile_->Size()), '\0');
    indexFile_->ReadAt(0, bytes.data(), bytes.size());
    const auto current = ParadoxPrimaryIndex::Parse(bytes, indexFile_->Path());
    // The index must point at the record file's blocks as they are stored.
    std::vector<ParadoxIndexEntry> storedBlocks;
    for (const auto& b : stored.IndexedBlocks()) storedBlocks.push_back({b.firstKey, b.number, b.recordCount, 0});
    return current.DataBlockEntries() == storedBlocks &&
           current.tableChangeTie == ParadoxSecondaryIndexTie(stored.header.ChangeCount(), sortOrderCode_);
  } catch (const DataError&) {
    return false;  // damaged files are rebuilt from the table
  }
}

}  // namespace eleve
