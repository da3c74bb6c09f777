#include "paradox/ParadoxTable.h"

#include <algorithm>
#include <cstring>
#include <cctype>
#include <filesystem>
#include <optional>
#include <unordered_map>
#include <vector>

#include "common/AsciiCase.h"
#include "paradox/internal/CodePage.h"
#include "common/DataError.h"
#include "paradox/internal/FieldCodec.h"
#include "paradox/internal/ParadoxFile.h"
#include "paradox/ParadoxFormat.h"
#include "paradox/internal/ParadoxKeyedBlocks.h"
#include "paradox/ParadoxReader.h"
#include "paradox/internal/ParadoxValidity.h"
#include "paradox/internal/TableFamily.h"
#include "common/RegionalSettings.h"

namespace {

// True for the index files the engine would have to keep in step with the
// table: .PX, .Xnn, .Ynn, .XGn and .YGn of the same base name.
bool IsIndexExtension(const std::string& extension) {
  const std::string e = AsciiLowered(extension);
  if (e == ".px") return true;
  if (e.size() == 4 && (e[1] == 'x' || e[1] == 'y')) {
    if (IsAsciiDigit(e[2]) && IsAsciiDigit(e[3])) return true;
    if (e[2] == 'g' && IsAsciiAlphanumeric(e[3])) return true;
  }
  return false;
}

// The first file of the table's family whose extension passes.
template <typename Test>
std::optional<std::string> FileBeside(const std::string& path, Test extensionTest) {
  for (const auto& other : TableFamily(path))
    if (extensionTest(other.extension().string())) return other.string();
  return std::nullopt;
}

std::optional<std::string> IndexFileBeside(const std::string& path) { return FileBeside(path, IsIndexExtension); }

std::optional<std::string> ValidityFileBeside(const std::string& path) {
  return FileBeside(path, [](const std::string& extension) { return AsciiLowered(extension) == ".val"; });
}

}  // namespace

struct ParadoxTable::Impl {
  std::unique_ptr<ParadoxFile> file;
  ParadoxHeader header;
  std::unique_ptr<CodePage> codePage;
  std::vector<FieldCodec> codecs;
  // Name -> column, without regard to case: the hash and the comparison fold
  // ASCII letters as they go, so a lookup (one per column of every record)
  // makes no string and copies nothing.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const {
      size_t hash = 14695981039346656037ull;  // FNV-1a
      for (char c : name) hash = (hash ^ static_cast<unsigned char>(AsciiLower(c))) * 1099511628211ull;
      return hash;
    }
  };
  struct NameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return SameIgnoringAsciiCase(a, b); }
  };
  std::unordered_map<std::string, int, NameHash, NameEqual> columnByName;
  std::vector<bool> required;  // columns a record may not leave blank (validity file)
  std::vector<std::optional<std::string>> defaults;  // stored bytes a new record starts with
  State state = State::Inactive;
  bool inMemory = false;  // the record of AppendInMemory: the file is not open
  std::vector<uint8_t> record;
  bool modified = false;
  int lastBlock = 0;             // 0 while the table has no block
  int lastBlockRecords = 0;
  int autoIncrementField = -1;
  std::optional<RegionalSettings> regional;
  std::unique_ptr<ParadoxKeyedBlocks> keyed;  // a keyed table's blocks and primary index
  std::optional<ParadoxCollation> keyOrder;    // a keyed table's key order, once checked or open

  const RegionalSettings& Regional() const { return regional ? *regional : RegionalSettings::Current(); }

  // The converters of the columns of the header read, and their lookup by name.
  void LoadColumns() {
    codePage = std::make_unique<CodePage>(header.codePage, header.sortOrder);
    codecs.clear();
    columnByName.clear();
    autoIncrementField = -1;
    for (size_t i = 0; i < header.fields.size(); ++i) {
      const ParadoxField& field = header.fields[i];
      codecs.emplace_back(field, codePage->ToUtf8(field.name), *codePage);
      columnByName.emplace(AsciiLowered(codecs.back().Name()), static_cast<int>(i));
      if (field.type == ParadoxType::AutoIncrement) autoIncrementField = static_cast<int>(i);
    }
  }

  // The column of a key text field whose values are limited to byte order, or -1.
  int LimitedKeyColumn(std::string_view name) const {
    if (!keyOrder || !keyOrder->LimitedToByteOrder()) return -1;
    const auto found = columnByName.find(name);
    if (found == columnByName.end() || found->second >= header.primaryKeyFields) return -1;
    return header.fields[static_cast<size_t>(found->second)].type == ParadoxType::Alpha ? found->second : -1;
  }
};

// Opens the file for writing under our lock and checks, reading only, that it
// is a table this engine can write; nothing in the file is touched before the
// checks pass.
static std::unique_ptr<ParadoxFile> OpenChecked(const std::string& objectName, const std::string& path,
                                                ParadoxHeader& header, bool forAppending,
                                                std::vector<std::pair<int, ParadoxBlockHeader>>* chain,
                                                std::optional<ParadoxValidity>* validity,
                                                std::string* indexPath = nullptr,
                                                std::unique_ptr<ParadoxKeyedBlocks>* keyed = nullptr) {
  if (path.empty()) throw DataError(objectName + ": Missing TableName property");
  auto file = std::make_unique<ParadoxFile>(path, ParadoxFile::Mode::ReadWrite);
  if (!file->TryLock()) throw DataError("The table " + path + " is in use by another transfer");
  header = ReadParadoxHeader(file->Descriptor(), path);
  if (header.version == 3) throw DataError("The table " + path + " is a Paradox 3.0 table, which cannot be written");
  if (header.encrypted || header.bytes[ParadoxOffset::AuxPasswords] != 0)
    throw DataError("The table " + path + " is protected by a password");
  const bool isKeyed = header.fileType != 2 || header.primaryKeyFields != 0;
  std::string primaryIndex;
  if (isKeyed) {
    primaryIndex = ParadoxKeyedBlocks::CheckedIndexPath(header, path);
  } else if (const auto index = IndexFileBeside(path)) {
    throw DataError("The table " + path + " has an index (" + std::filesystem::path(*index).filename().string() +
                    "), which cannot be written yet");
  }
  if (indexPath) *indexPath = primaryIndex;
  if (header.bytes[ParadoxOffset::WriteProtected] != 0) throw DataError("The table " + path + " is write protected");
  CodePage check(header.codePage, header.sortOrder);  // fails for a code page we cannot convert
  if (!forAppending) return file;  // emptying needs no more than a sound header
  auto blocks = ReadParadoxBlockChain(file->Descriptor(), header, path, true);
  {
    if (header.usedBlocks != header.fileBlocks || header.firstFreeBlock != 0)
      throw DataError("The table " + path + " holds free blocks; empty it first");
    // Every record the chain holds must be in the file; the last block may
    // end after its records (Paradox 4 tables end there).
    for (const auto& [number, block] : blocks)
      if (file->Size() < header.BlockOffset(number) + kParadoxBlockHeaderSize +
                             int64_t(block.RecordCount(header.recordSize)) * header.recordSize)
        throw DataError("The table " + path + " is damaged or is no Paradox table: the file is shorter than its blocks");
  }
  // Required columns and the values a new record starts with; a validity
  // file we cannot read makes the table one we cannot write correctly.
  if (validity != nullptr) {
    validity->reset();
    if (const auto file = ValidityFileBeside(path)) *validity = ParadoxValidity::Load(*file);
  }
  // A keyed table's records are read and checked for key order before
  // anything is written.
  if (isKeyed && keyed != nullptr) *keyed = std::make_unique<ParadoxKeyedBlocks>(*file, header, blocks, primaryIndex);
  if (ParadoxChainRecords(blocks, header.recordSize) != header.numRecords) {
    // A Post cut short after writing its record: count the record, as the
    // blocks already hold it whole. The record may have opened a new block,
    // at the end of the chain or (a keyed table's split) inside it.
    std::vector<uint8_t> start(header.bytes.begin(), header.bytes.begin() + 0x58);
    header.numRecords += 1;
    WriteLong(&start[ParadoxOffset::NumRecords], header.numRecords);
    int highest = 0;
    for (const auto& block : blocks) highest = std::max(highest, block.first);
    if (highest > header.fileBlocks) {
      for (int offset : {ParadoxOffset::UsedBlocks, ParadoxOffset::FileBlocks, ParadoxOffset::MaxBlocks})
        WriteWord(&start[offset], static_cast<uint16_t>(highest));
      WriteWord(&start[ParadoxOffset::LastBlock], static_cast<uint16_t>(blocks.back().first));
      WriteWord(&start[ParadoxOffset::FirstBlock], static_cast<uint16_t>(blocks.front().first));
      header.usedBlocks = header.fileBlocks = highest;
      header.lastBlock = blocks.back().first;
      header.firstBlock = blocks.front().first;
    }
    file->WriteAt(0, start.data(), start.size());
    std::copy(start.begin(), start.end(), header.bytes.begin());
  }
  // An emptying cut short left its old blocks after the header: cut them off
  // now, so that the table is its header alone again.
  if (header.fileBlocks == 0 && blocks.empty() && file->Size() > header.headerSize) file->Truncate(header.headerSize);
  if (keyed != nullptr && *keyed) (*keyed)->RepairAfterInterruption();
  if (chain) *chain = std::move(blocks);
  return file;
}

void TargetField::SetAsString(std::string_view text) {
  ParadoxTable::Impl& impl = table_->impl();
  if (impl.state != ParadoxTable::State::Insert) throw DataError(table_->Name() + ": Dataset not in edit or insert mode");
  impl.codecs[static_cast<size_t>(index_)].SetFromString(impl.record.data(), text, impl.Regional());
  impl.modified = true;
}

void TargetField::SetAsInteger(int32_t value) {
  ParadoxTable::Impl& impl = table_->impl();
  if (impl.state != ParadoxTable::State::Insert) throw DataError(table_->Name() + ": Dataset not in edit or insert mode");
  impl.codecs[static_cast<size_t>(index_)].SetFromInteger(impl.record.data(), value);
  impl.modified = true;
}

std::optional<TargetField::Kept> TargetField::KeptOf(std::string_view text) const {
  const ParadoxTable::Impl& impl = table_->impl();
  const ParadoxField& field = impl.header.fields[static_cast<size_t>(index_)];
  if (field.type != ParadoxType::Alpha) return std::nullopt;
  const size_t width = static_cast<size_t>(field.size);
  Kept kept;
  kept.width = field.size;
  // The code page gives each character one byte: a text of no more
  // characters than the column's width is whole in the record, and only its
  // question marks can tell of lost letters.
  size_t characters = 0;
  for (char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  std::string bytes;
  std::string_view stored;
  if (characters <= width && impl.state == ParadoxTable::State::Insert) {
    const auto* at = reinterpret_cast<const char*>(impl.record.data()) + field.offset;
    stored = std::string_view(at, strnlen(at, width));
  } else {
    bytes = impl.codePage->FromUtf8(text);  // the bytes SetAsString stores, before the cut
    kept.cut = bytes.size() > width;
    stored = std::string_view(bytes).substr(0, std::min(bytes.size(), width));
  }
  const auto marks = [](std::string_view t) { return std::count(t.begin(), t.end(), '?'); };
  kept.lostLetters = marks(bytes.empty() ? stored : std::string_view(bytes)) > marks(text);
  if (kept.cut || kept.lostLetters) kept.text = impl.codePage->ToUtf8(stored);
  return kept;
}

const std::string& TargetField::FieldName() const { return table_->impl().codecs[static_cast<size_t>(index_)].Name(); }

TargetField::TargetField(ParadoxTable& table, int index) : table_(&table), index_(index) {}

ParadoxTable::ParadoxTable(std::string objectName) : name_(std::move(objectName)), impl_(std::make_unique<Impl>()) {}

ParadoxTable::~ParadoxTable() = default;

ParadoxTable::Impl& ParadoxTable::impl() { return *impl_; }

void ParadoxTable::Close() {
  impl_->record.clear();
  impl_->modified = false;
  impl_->codecs.clear();
  impl_->columnByName.clear();
  impl_->codePage.reset();
  impl_->keyed.reset();
  impl_->keyOrder.reset();
  impl_->file.reset();  // releases our lock
  impl_->state = State::Inactive;
  impl_->inMemory = false;
}

void ParadoxTable::SetTableName(const std::string& path) {
  if (impl_->state != State::Inactive) throw DataError(name_ + ": Cannot perform this operation on an open dataset");
  table_name_ = path;
}

const std::string& ParadoxTable::TableName() const { return table_name_; }

void ParadoxTable::CheckBeforeEmptying() {
  Impl& impl = *impl_;
  if (impl.state != State::Inactive) throw DataError(name_ + ": Cannot perform this operation on an open dataset");
  impl.keyOrder.reset();
  std::string indexPath;
  // The checks of emptying itself, the lock taken and released again.
  const auto file = OpenChecked(name_, table_name_, impl.header, false, nullptr, nullptr, &indexPath);
  if (!indexPath.empty()) ParadoxKeyedBlocks::CheckIndexesWritable(impl.header, indexPath);
  // What Open reads of the emptied table besides its header.
  if (const auto validity = ValidityFileBeside(table_name_)) ParadoxValidity::Load(*validity);
  impl.LoadColumns();
  if (!indexPath.empty()) impl.keyOrder.emplace(ParadoxKeyedBlocks::KeyOrder(impl.header));
}

void ParadoxTable::EmptyTable() {
  if (impl_->state != State::Inactive) throw DataError(name_ + ": Cannot perform this operation on an open dataset");
  ParadoxHeader header;
  std::string indexPath;
  auto file = OpenChecked(name_, table_name_, header, false, nullptr, nullptr, &indexPath);
  // The header alone stays: record and block counters zero, every other byte
  // as it was. The header goes first, so a crash before the file is cut
  // leaves an empty table followed by unused bytes.
  std::vector<uint8_t> start(header.bytes.begin(), header.bytes.begin() + 0x58);
  WriteLong(&start[ParadoxOffset::NumRecords], 0);
  for (int offset : {ParadoxOffset::UsedBlocks, ParadoxOffset::FileBlocks, ParadoxOffset::FirstBlock,
                     ParadoxOffset::LastBlock, ParadoxOffset::MaxBlocks, ParadoxOffset::FirstFreeBlock})
    WriteWord(&start[offset], 0);
  file->WriteAt(0, start.data(), start.size());
  // The first block's record count goes next: if the cut below never
  // happens, its old record cannot come back as a Post cut short.
  if (file->Size() >= header.BlockOffset(1) + kParadoxBlockHeaderSize) {
    uint8_t none[2];
    WriteWord(none, static_cast<uint16_t>(-header.recordSize));
    file->WriteAt(header.BlockOffset(1) + 4, none, sizeof none);
  }
  file->Truncate(header.headerSize);
  // Then the index of a keyed table: its header alone.
  if (!indexPath.empty()) ParadoxKeyedBlocks::EmptyIndex(header, indexPath);
}

void ParadoxTable::Open() {
  if (impl_->state != State::Inactive) return;
  Impl& impl = *impl_;
  std::vector<std::pair<int, ParadoxBlockHeader>> chain;
  std::optional<ParadoxValidity> validity;
  std::unique_ptr<ParadoxKeyedBlocks> keyed;
  auto file = OpenChecked(name_, table_name_, impl.header, true, &chain, &validity, nullptr, &keyed);
  impl.LoadColumns();
  impl.required.assign(impl.codecs.size(), false);
  impl.defaults.assign(impl.codecs.size(), std::nullopt);
  for (size_t i = 0; validity && i < impl.codecs.size(); ++i) {
    if (const ParadoxFieldValidity* checks = validity->Field(static_cast<int>(i) + 1)) {
      impl.required[i] = checks->required;
      if (checks->defaultValue && checks->defaultValue->size() == static_cast<size_t>(impl.header.fields[i].size))
        impl.defaults[i] = checks->defaultValue;
    }
  }
  impl.lastBlock = chain.empty() ? 0 : chain.back().first;
  impl.lastBlockRecords = chain.empty() ? 0 : chain.back().second.RecordCount(impl.header.recordSize);
  impl.file = std::move(file);
  impl.keyed = std::move(keyed);
  impl.keyOrder.reset();
  if (impl.keyed) impl.keyOrder.emplace(ParadoxKeyedBlocks::KeyOrder(impl.header));
  impl.state = State::Browse;
}

void ParadoxTable::Append() {
  Impl& impl = *impl_;
  if (impl.state == State::Inactive) throw DataError(name_ + ": Cannot perform this operation on a closed dataset");
  if (impl.state == State::Insert) {
    if (impl.modified) Post();  // a changed pending record is posted first, an untouched one dropped
  }
  impl.record.assign(static_cast<size_t>(impl.header.recordSize), 0);
  for (size_t i = 0; i < impl.defaults.size(); ++i)
    if (impl.defaults[i]) std::copy(impl.defaults[i]->begin(), impl.defaults[i]->end(), impl.record.begin() + impl.header.fields[i].offset);
  if (impl.autoIncrementField >= 0) {
    const int32_t next = impl.header.AutoIncrementValue() + 1;
    impl.codecs[static_cast<size_t>(impl.autoIncrementField)].StoreInteger(impl.record.data(), next);
  }
  impl.modified = false;
  impl.state = State::Insert;
}

void ParadoxTable::AppendInMemory() {
  Impl& impl = *impl_;
  const bool closed = impl.state == State::Inactive || (impl.state == State::Insert && impl.inMemory);
  if (!closed || impl.codecs.empty())
    throw DataError(name_ + ": Cannot perform this operation on an open dataset");
  impl.record.assign(static_cast<size_t>(impl.header.recordSize), 0);
  impl.modified = false;
  impl.inMemory = true;
  impl.state = State::Insert;
}

TargetField ParadoxTable::FieldByName(std::string_view name) {
  const auto found = impl_->columnByName.find(name);
  if (found != impl_->columnByName.end()) return TargetField(*this, found->second);
  throw DataError(name_ + ": Field '" + std::string(name) + "' not found");
}

void ParadoxTable::Post() {
  Impl& impl = *impl_;
  if (impl.state != State::Insert) throw DataError(name_ + ": Dataset not in edit or insert mode");
  if (impl.inMemory) throw DataError(name_ + ": Cannot perform this operation on a closed dataset");
  for (size_t i = 0; i < impl.codecs.size(); ++i)
    if (impl.required[i] && impl.codecs[i].IsBlank(impl.record.data()))
      throw DataError("Field '" + impl.codecs[i].Name() + "' must have a value");

  ParadoxHeader& header = impl.header;
  ParadoxFile& file = *impl.file;
  std::vector<uint8_t> start(header.bytes.begin(), header.bytes.begin() + 0x58);
  const int recordsPerBlock = header.RecordsPerBlock();
  if (impl.keyed) {
    // In key order; a duplicate key fails here, before anything is written.
    impl.keyed->Insert(impl.record, header, start);
  } else if (impl.lastBlock != 0 && impl.lastBlockRecords < recordsPerBlock) {
    // Into the last block: the record, then the block's last-record offset.
    const int64_t blockAt = header.BlockOffset(impl.lastBlock);
    file.WriteAt(blockAt + kParadoxBlockHeaderSize + int64_t(impl.lastBlockRecords) * header.recordSize,
                 impl.record.data(), impl.record.size());
    uint8_t lastOffset[2];
    WriteWord(lastOffset, static_cast<uint16_t>(impl.lastBlockRecords * header.recordSize));
    file.WriteAt(blockAt + 4, lastOffset, sizeof lastOffset);
    ++impl.lastBlockRecords;
  } else {
    // A new block after the last one, whole, then the link from the block before it.
    const int block = header.fileBlocks + 1;
    if (block > 0xFFFF) throw DataError("The table " + impl.file->Path() + " is full");
    std::vector<uint8_t> bytes(static_cast<size_t>(header.blockSize), 0);
    WriteWord(&bytes[0], 0);
    WriteWord(&bytes[2], static_cast<uint16_t>(impl.lastBlock));
    WriteWord(&bytes[4], 0);
    std::copy(impl.record.begin(), impl.record.end(), bytes.begin() + kParadoxBlockHeaderSize);
    file.WriteAt(header.BlockOffset(block), bytes.data(), bytes.size());
    if (impl.lastBlock != 0) {
      uint8_t next[2];
      WriteWord(next, static_cast<uint16_t>(block));
      file.WriteAt(header.BlockOffset(impl.lastBlock), next, sizeof next);
    } else {
      WriteWord(&start[ParadoxOffset::FirstBlock], static_cast<uint16_t>(block));
    }
    for (int offset : {ParadoxOffset::UsedBlocks, ParadoxOffset::FileBlocks, ParadoxOffset::LastBlock, ParadoxOffset::MaxBlocks})
      WriteWord(&start[offset], static_cast<uint16_t>(block));
    header.fileBlocks = header.usedBlocks = header.lastBlock = block;
    if (header.firstBlock == 0) header.firstBlock = block;
    impl.lastBlock = block;
    impl.lastBlockRecords = 1;
  }
  // Then the header's counters.
  ++header.numRecords;
  WriteLong(&start[ParadoxOffset::NumRecords], header.numRecords);
  if (impl.autoIncrementField >= 0) {
    const auto value = impl.codecs[static_cast<size_t>(impl.autoIncrementField)].Integer(impl.record.data());
    if (value && *value > header.AutoIncrementValue()) WriteLong(&start[ParadoxOffset::AutoIncrement], *value);
  }
  // Only the counters that changed (the record count, and the block
  // counters when a block was added): the span from the first changed byte
  // to the last.
  size_t first = 0, last = start.size();
  while (first < last && start[first] == header.bytes[first]) ++first;
  while (last > first && start[last - 1] == header.bytes[last - 1]) --last;
  if (first < last) file.WriteAt(first, start.data() + first, last - first);
  std::copy(start.begin(), start.end(), header.bytes.begin());
  // Last the primary index, rebuilt to match the blocks.
  if (impl.keyed) impl.keyed->WriteIndex();
  impl.record.clear();
  impl.modified = false;
  impl.state = State::Browse;
}

int ParadoxTable::LimitedKeyColumnCount() const {
  const Impl& impl = *impl_;
  if (!impl.keyOrder || !impl.keyOrder->LimitedToByteOrder()) return 0;
  int count = 0;
  for (int i = 0; i < impl.header.primaryKeyFields; ++i)
    if (impl.header.fields[static_cast<size_t>(i)].type == ParadoxType::Alpha) ++count;
  return count;
}

bool ParadoxTable::IsLimitedKeyColumn(std::string_view column) const { return impl_->LimitedKeyColumn(column) >= 0; }

bool ParadoxTable::KeepsKeyOrder(std::string_view column, std::string_view text) const {
  const Impl& impl = *impl_;
  const int index = impl.LimitedKeyColumn(column);
  if (index < 0) return true;
  // The bytes the column would store, in a record whose other fields are blank.
  std::vector<uint8_t> record(static_cast<size_t>(impl.header.recordSize), 0);
  impl.codecs[static_cast<size_t>(index)].SetFromString(record.data(), text, impl.Regional());
  return impl.keyOrder->Knows(std::string_view(reinterpret_cast<const char*>(record.data()), record.size()));
}

ParadoxTable::State ParadoxTable::GetState() const { return impl_->state; }

const std::string& ParadoxTable::Name() const { return name_; }

void ParadoxTable::SetRegionalSettings(const RegionalSettings& settings) { impl_->regional = settings; }
