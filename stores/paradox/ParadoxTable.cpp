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
#include "paradox/internal/ParadoxDataFile.h"
#include "paradox/ParadoxFormat.h"
#include "paradox/internal/ParadoxKeyedBlocks.h"
#include "paradox/internal/ParadoxPlacement.h"
#include "paradox/ParadoxReader.h"
#include "paradox/internal/ParadoxValidity.h"
#include "paradox/internal/TableFamily.h"
#include "paradox/internal/TableReplacement.h"
#include "common/RegionalSettings.h"
#include "common/Utf8.h"
#include "platform/FileSystem.h"

namespace eleve {

std::string PreviousGenerationPath(const std::string& tablePath) { return PreviousFamilyPath(tablePath); }

bool PreviousGenerationPresent(const std::string& tablePath) { return PreviousFamilyPresent(tablePath); }

namespace {

// The first file of the table's family whose extension passes.
template <typename Test>
std::optional<std::string> FileBeside(const std::string& path, Test extensionTest) {
  for (const auto& other : TableFamily(path))
    if (extensionTest(platform::Utf8FromPath(other.extension()))) return platform::Utf8FromPath(other);
  return std::nullopt;
}

std::optional<std::string> IndexFileBeside(const std::string& path) { return FileBeside(path, IsIndexExtension); }

std::optional<std::string> ValidityFileBeside(const std::string& path) {
  return FileBeside(path, [](const std::string& extension) { return AsciiLowered(extension) == ".val"; });
}

}  // namespace

struct ParadoxTable::Impl {
  std::unique_ptr<ParadoxDataFile> file;        // while open: the file and its header's counters
  std::unique_ptr<ParadoxPlacement> placement;  // while open: where Post puts a record
  ParadoxHeader layout;  // the header the columns were loaded from (fields, code page, key)
  std::unique_ptr<CodePage> codePage;
  std::vector<FieldCodec> codecs;
  // Name -> column, without regard to case: the hash and the comparison fold
  // ASCII letters as they go, so a lookup (one per column of every record)
  // makes no string and copies nothing.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const {
      uint64_t hash = 14695981039346656037ull;  // FNV-1a, 64 bits on every system
      for (char c : name) hash = (hash ^ static_cast<unsigned char>(AsciiLower(c))) * 1099511628211ull;
      return static_cast<size_t>(hash);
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
  int autoIncrementField = -1;
  std::optional<RegionalSettings> regional;
  std::optional<ParadoxCollation> keyOrder;  // a keyed table's key order, once checked or open
  std::unique_ptr<ParadoxFile> held;  // the table under our lock, from Hold to Close or the last rename
  std::string newTable;  // during a replacement: the new family's table, which Open opens

  // Forgets the open file and its record; the lock of a new family's table goes with it.
  void CloseFiles() {
    record.clear();
    modified = false;
    codecs.clear();
    columnByName.clear();
    codePage.reset();
    placement.reset();
    keyOrder.reset();
    file.reset();
    state = State::Inactive;
    inMemory = false;
  }

  const RegionalSettings& Regional() const { return regional ? *regional : RegionalSettings::Current(); }

  // The converters of the columns of the header read, and their lookup by name.
  void LoadColumns() {
    codePage = std::make_unique<CodePage>(layout.codePage, layout.sortOrder);
    codecs.clear();
    columnByName.clear();
    autoIncrementField = -1;
    for (size_t i = 0; i < layout.fields.size(); ++i) {
      const ParadoxField& field = layout.fields[i];
      codecs.emplace_back(field, codePage->ToUtf8(field.name), *codePage);
      columnByName.emplace(AsciiLowered(codecs.back().Name()), static_cast<int>(i));
      if (field.type == ParadoxType::AutoIncrement) autoIncrementField = static_cast<int>(i);
    }
  }

  // The column of a key text field whose values are limited to byte order, or -1.
  int LimitedKeyColumn(std::string_view name) const {
    if (!keyOrder || !keyOrder->LimitedToByteOrder()) return -1;
    const auto found = columnByName.find(name);
    if (found == columnByName.end() || found->second >= layout.primaryKeyFields) return -1;
    return layout.fields[static_cast<size_t>(found->second)].type == ParadoxType::Alpha ? found->second : -1;
  }
};

namespace {

// A table opened for writing under our lock and checked, reading only, to be
// one this engine can write.
struct CheckedTable {
  std::unique_ptr<ParadoxDataFile> file;
  std::string primaryIndex;  // a keyed table's .PX; empty for an unkeyed one
};

// What emptying needs: a format we write, a sound header, no password, no
// write protection, a code page we convert, and for a keyed table indexes we
// can keep. Nothing in the file is touched.
CheckedTable OpenChecked(const std::string& objectName, const std::string& path, bool lock = true) {
  if (path.empty()) throw DataError(objectName + ": Missing TableName property");
  CheckedTable table{std::make_unique<ParadoxDataFile>(path, lock), {}};
  // Our lock taken, a run that is replacing the table keeps us out still:
  // between its releasing the old table and its rename (where the system
  // needs that), the old file is unlocked, its new table is not.
  if (lock) CheckNoReplacementUnderWay(path);
  const ParadoxHeader& header = table.file->Header();
  if (header.version == 3) throw DataError("The table " + path + " is a Paradox 3.0 table, which cannot be written");
  if (header.encrypted || header.bytes[ParadoxOffset::AuxPasswords] != 0)
    throw DataError("The table " + path + " is protected by a password");
  if (header.IsKeyed()) {
    table.primaryIndex = ParadoxKeyedBlocks::CheckedIndexPath(header, path);
  } else if (const auto index = IndexFileBeside(path)) {
    throw DataError("The table " + path + " has an index (" + platform::Utf8FromPath(platform::PathFromUtf8(*index).filename()) +
                    "), which cannot be written yet");
  }
  if (header.bytes[ParadoxOffset::WriteProtected] != 0) throw DataError("The table " + path + " is write protected");
  CodePage check(header.codePage, header.sortOrder);  // fails for a code page we cannot convert
  return table;
}

// A table open for appending: checked as for emptying, its blocks read and
// checked, what a Post or an emptying cut short left put right.
struct OpenTable {
  std::unique_ptr<ParadoxDataFile> file;
  std::unique_ptr<ParadoxPlacement> placement;
  std::optional<ParadoxValidity> validity;  // when the table has a validity file
};

// A new family, which no reader sees before its commit, holds its index
// files back until then (heldIndexes): rewriting them whole after every Post
// would make a run's cost grow with the square of its records.
OpenTable OpenForAppending(const std::string& objectName, const std::string& path, bool lock, bool heldIndexes) {
  CheckedTable checked = OpenChecked(objectName, path, lock);
  ParadoxDataFile& file = *checked.file;
  const ParadoxHeader& header = file.Header();
  CheckParadoxCounters(header, file.Size(), path);
  const ParadoxBlockChain blocks = ReadParadoxBlockChain(file.File(), header, true);
  if (header.usedBlocks != header.fileBlocks || header.firstFreeBlock != 0)
    throw DataError("The table " + path + " holds free blocks; empty it first");
  // Every record the chain holds must be in the file; the last block may
  // end after its records (Paradox 4 tables end there).
  for (const auto& [number, block] : blocks)
    if (file.Size() < header.BlockOffset(number) + kParadoxBlockHeaderSize +
                          int64_t(block.RecordCount(header.recordSize)) * header.recordSize)
      throw DataError("The table " + path + " is damaged or is no Paradox table: the file is shorter than its blocks");

  OpenTable table;
  // Required columns and the values a new record starts with; a validity
  // file we cannot read makes the table one we cannot write correctly.
  if (const auto validity = ValidityFileBeside(path)) table.validity = ParadoxValidity::Load(*validity);
  // A keyed table's records are read and checked for key order before
  // anything is written.
  ParadoxKeyedBlocks* keyed = nullptr;
  if (header.IsKeyed()) {
    auto placement = std::make_unique<ParadoxKeyedBlocks>(
        file, blocks, checked.primaryIndex,
        heldIndexes ? ParadoxKeyedBlocks::IndexWrites::Held : ParadoxKeyedBlocks::IndexWrites::EveryPost);
    keyed = placement.get();
    table.placement = std::move(placement);
  } else {
    table.placement = std::make_unique<ParadoxAppendPlacement>(file, blocks);
  }
  if (ParadoxChainRecords(blocks, header.recordSize) != header.numRecords) {
    // A Post cut short after writing its record: count the record, as the
    // blocks already hold it whole. The record may have opened a new block,
    // at the end of the chain or (a keyed table's split) inside it.
    file.SetRecordCount(header.numRecords + 1);
    int highest = 0;
    for (const auto& block : blocks) highest = std::max(highest, block.first);
    if (highest > header.fileBlocks) {
      file.SetBlockCount(highest);
      file.SetLastBlock(blocks.back().first);
      file.SetFirstBlock(blocks.front().first);
    }
    file.WriteHeader();
  }
  // An emptying cut short left its old blocks after the header: cut them off
  // now, so that the table is its header alone again.
  if (header.fileBlocks == 0 && blocks.empty() && file.Size() > header.headerSize) file.CutAfterHeader();
  if (keyed != nullptr) keyed->RepairAfterInterruption();
  table.file = std::move(checked.file);
  return table;
}

}  // namespace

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
  const ParadoxField& field = impl.layout.fields[static_cast<size_t>(index_)];
  if (field.type != ParadoxType::Alpha) return std::nullopt;
  const size_t width = static_cast<size_t>(field.size);
  Kept kept;
  kept.width = field.size;
  // The code page gives each character one byte: a text of no more
  // characters than the column's width is whole in the record, and only its
  // question marks can tell of lost letters.
  const size_t characters = Utf8CharacterCount(text);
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

ParadoxTable::~ParadoxTable() { Close(); }

ParadoxTable::Impl& ParadoxTable::impl() { return *impl_; }

void ParadoxTable::Close() {
  Impl& impl = *impl_;
  impl.CloseFiles();
  if (!impl.newTable.empty()) {
    impl.newTable.clear();
    try {
      RemoveNewFamily(tableName_);
    } catch (...) {  // the next start removes what is left
    }
  }
  impl.held.reset();  // releases our lock
}

void ParadoxTable::SetTableName(const std::string& path) {
  if (impl_->state != State::Inactive) throw DataError(name_ + ": Cannot perform this operation on an open dataset");
  tableName_ = path;
}

const std::string& ParadoxTable::TableName() const { return tableName_; }

void ParadoxTable::CheckBeforeEmptying() {
  Impl& impl = *impl_;
  if (impl.state != State::Inactive) throw DataError(name_ + ": Cannot perform this operation on an open dataset");
  impl.keyOrder.reset();
  // The checks of emptying itself, the lock taken and released again
  // unless the table is held.
  const CheckedTable table = OpenChecked(name_, tableName_, impl.held == nullptr);
  impl.layout = table.file->Header();
  const std::string& indexPath = table.primaryIndex;
  if (!indexPath.empty()) ParadoxKeyedBlocks::CheckIndexesWritable(impl.layout, indexPath);
  // What Open reads of the emptied table besides its header.
  if (const auto validity = ValidityFileBeside(tableName_)) ParadoxValidity::Load(*validity);
  impl.LoadColumns();
  if (!indexPath.empty()) impl.keyOrder.emplace(ParadoxKeyedBlocks::KeyOrder(impl.layout));
}

namespace {

// Empties the table at path: the header alone stays, with its index files'.
// Flushed as it goes when readers may meet it; a new family, which no
// reader sees before its commit flushes it whole, is not.
void EmptyAt(const std::string& objectName, const std::string& path, bool lock, bool flushed = true) {
  const CheckedTable table = OpenChecked(objectName, path, lock);
  ParadoxDataFile& file = *table.file;
  const ParadoxHeader& header = file.Header();
  // The header alone stays: record and block counters zero, every other byte
  // as it was. The header goes first, so a crash before the file is cut
  // leaves an empty table followed by unused bytes.
  file.SetRecordCount(0);
  file.ForgetBlocks();
  file.WriteHeader();
  // The first block's record count goes next: if the cut below never
  // happens, its old record cannot come back as a Post cut short.
  if (file.Size() >= header.BlockOffset(1) + kParadoxBlockHeaderSize) file.WriteLastRecordOffset(1, -header.recordSize);
  // Then the index of a keyed table: its header alone, right after the
  // table's header, so that the two disagree for as short a time as can be.
  if (!table.primaryIndex.empty()) ParadoxKeyedBlocks::EmptyIndex(header, table.primaryIndex);
  // On the disk before the cut: a disk that kept the cut but lost the header
  // would leave counters for blocks the file no longer has.
  if (flushed) file.Flush();
  file.CutAfterHeader();
  // On the disk before the first Post: a power cut cannot bring old records back among new ones.
  if (flushed) FlushTableFamily(path);
}

}  // namespace

void ParadoxTable::EmptyTable() {
  if (impl_->state != State::Inactive) throw DataError(name_ + ": Cannot perform this operation on an open dataset");
  EmptyAt(name_, tableName_, impl_->held == nullptr);
}

void ParadoxTable::Hold() {
  Impl& impl = *impl_;
  if (impl.state != State::Inactive) throw DataError(name_ + ": Cannot perform this operation on an open dataset");
  if (impl.held) return;
  if (tableName_.empty()) throw DataError(name_ + ": Missing TableName property");
  const auto lock = [this] {
    auto file = std::make_unique<ParadoxFile>(tableName_, ParadoxFile::Mode::ReadWrite);
    // A file another run has just put another in the place of is no lock on the table.
    if (!file->TryLock() || !file->StillAtPath())
      throw DataError("The table " + tableName_ + " is in use by another transfer");
    return file;
  };
  auto held = lock();
  // A replacement finished now put a new file at the table's name: the lock
  // goes to it.
  if (SettleReplacement(tableName_, [&held] { held.reset(); })) {
    held.reset();
    held = lock();
  }
  impl.held = std::move(held);
}

void ParadoxTable::BeginReplacement() {
  Impl& impl = *impl_;
  if (impl.state != State::Inactive) throw DataError(name_ + ": Cannot perform this operation on an open dataset");
  if (!impl.held) throw DataError(name_ + ": the table is not held");
  if (!impl.newTable.empty()) return;
  const std::string newTable = MakeNewFamily(tableName_);
  try {
    EmptyAt(name_, newTable, true, false);
  } catch (...) {
    try {
      RemoveNewFamily(tableName_);
    } catch (...) {  // the failure under way is the one the user sees; the next start removes the rest
    }
    throw;
  }
  impl.newTable = newTable;
}

void ParadoxTable::CommitReplacement() {
  Impl& impl = *impl_;
  if (impl.newTable.empty()) throw DataError(name_ + ": no replacement under way");
  // An unposted record is dropped, as Close drops it; the file stays open,
  // its lock held, while the new family is put in place.
  impl.record.clear();
  impl.modified = false;
  if (impl.state == State::Insert) impl.state = State::Browse;
  try {
    // The old table stays held until the new one has taken its name (where
    // the system lets a held file be replaced), the new one is locked by the
    // open file, which goes with it: a run of ours finds whatever file
    // bears the name locked until the last rename.
    if (impl.placement) impl.placement->WriteHeldIndexes();
    CommitNewFamily(tableName_, [&impl] { impl.held.reset(); });
  } catch (...) {
    impl.CloseFiles();
    if (!CommitRecordPresent(tableName_)) {
      try {
        RemoveNewFamily(tableName_);
      } catch (...) {  // the next start removes what is left
      }
    }
    impl.newTable.clear();
    impl.held.reset();
    throw;
  }
  impl.newTable.clear();
  Close();
}

void ParadoxTable::RestorePrevious() {
  Impl& impl = *impl_;
  if (impl.state != State::Inactive) throw DataError(name_ + ": Cannot perform this operation on an open dataset");
  if (!impl.held) throw DataError(name_ + ": the table is not held");
  if (!impl.newTable.empty()) throw DataError(name_ + ": a replacement is under way");
  try {
    RestorePreviousGeneration(tableName_, [&impl] { impl.held.reset(); });
  } catch (...) {
    impl.held.reset();
    throw;
  }
  Close();
}

void ParadoxTable::CommitReplacementAfterFailure() {
  Impl& impl = *impl_;
  if (impl.newTable.empty()) throw DataError(name_ + ": no replacement under way");
  // The failure may have cut a Post short: the new family is opened again,
  // which puts that right, before it is put in place.
  impl.CloseFiles();
  Open();
  CommitReplacement();
}

void ParadoxTable::Open() {
  if (impl_->state != State::Inactive) return;
  Impl& impl = *impl_;
  // During a replacement the new family is the one written, under a lock
  // of its own; a held table is locked already.
  const bool replacing = !impl.newTable.empty();
  OpenTable table = OpenForAppending(name_, replacing ? impl.newTable : tableName_, replacing || !impl.held, replacing);
  impl.layout = table.file->Header();
  impl.LoadColumns();
  impl.required.assign(impl.codecs.size(), false);
  impl.defaults.assign(impl.codecs.size(), std::nullopt);
  for (size_t i = 0; table.validity && i < impl.codecs.size(); ++i) {
    if (const ParadoxFieldValidity* checks = table.validity->Field(static_cast<int>(i) + 1)) {
      impl.required[i] = checks->required;
      if (checks->defaultValue && checks->defaultValue->size() == static_cast<size_t>(impl.layout.fields[i].size))
        impl.defaults[i] = checks->defaultValue;
    }
  }
  impl.keyOrder.reset();
  if (impl.layout.IsKeyed()) impl.keyOrder.emplace(ParadoxKeyedBlocks::KeyOrder(impl.layout));
  impl.file = std::move(table.file);
  impl.placement = std::move(table.placement);
  impl.state = State::Browse;
}

void ParadoxTable::Append() {
  Impl& impl = *impl_;
  if (impl.state == State::Inactive) throw DataError(name_ + ": Cannot perform this operation on a closed dataset");
  if (impl.state == State::Insert) {
    if (impl.modified) Post();  // a changed pending record is posted first, an untouched one dropped
  }
  impl.record.assign(static_cast<size_t>(impl.layout.recordSize), 0);
  for (size_t i = 0; i < impl.defaults.size(); ++i)
    if (impl.defaults[i]) std::copy(impl.defaults[i]->begin(), impl.defaults[i]->end(), impl.record.begin() + impl.layout.fields[i].offset);
  if (impl.autoIncrementField >= 0) {
    const int32_t next = impl.file->Header().AutoIncrementValue() + 1;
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
  impl.record.assign(static_cast<size_t>(impl.layout.recordSize), 0);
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

  // The record into its place; a key twice or out of known order fails
  // here, before anything is written.
  const std::string_view record(reinterpret_cast<const char*>(impl.record.data()), impl.record.size());
  impl.placement->Place(record);
  // Then the header's counters.
  ParadoxDataFile& file = *impl.file;
  file.SetRecordCount(file.Header().numRecords + 1);
  if (impl.autoIncrementField >= 0) {
    const auto value = impl.codecs[static_cast<size_t>(impl.autoIncrementField)].Integer(impl.record.data());
    if (value && *value > file.Header().AutoIncrementValue()) file.SetAutoIncrement(*value);
  }
  file.WriteHeader();
  // Last the indexes, made to match the blocks.
  impl.placement->BringIndexesInStep();
  impl.record.clear();
  impl.modified = false;
  impl.state = State::Browse;
}

void ParadoxTable::FlushBuffers() {
  Impl& impl = *impl_;
  if (impl.state == State::Inactive) return;
  if (impl.placement) impl.placement->WriteHeldIndexes();
  FlushTableFamily(impl.newTable.empty() ? tableName_ : impl.newTable);
}

int ParadoxTable::LimitedKeyColumnCount() const {
  const Impl& impl = *impl_;
  if (!impl.keyOrder || !impl.keyOrder->LimitedToByteOrder()) return 0;
  int count = 0;
  for (int i = 0; i < impl.layout.primaryKeyFields; ++i)
    if (impl.layout.fields[static_cast<size_t>(i)].type == ParadoxType::Alpha) ++count;
  return count;
}

bool ParadoxTable::IsLimitedKeyColumn(std::string_view column) const { return impl_->LimitedKeyColumn(column) >= 0; }

bool ParadoxTable::KeepsKeyOrder(std::string_view column, std::string_view text) const {
  const Impl& impl = *impl_;
  const int index = impl.LimitedKeyColumn(column);
  if (index < 0) return true;
  // The bytes the column would store, in a record whose other fields are blank.
  std::vector<uint8_t> record(static_cast<size_t>(impl.layout.recordSize), 0);
  impl.codecs[static_cast<size_t>(index)].SetFromString(record.data(), text, impl.Regional());
  return impl.keyOrder->Knows(std::string_view(reinterpret_cast<const char*>(record.data()), record.size()));
}

ParadoxTable::State ParadoxTable::GetState() const { return impl_->state; }

const std::string& ParadoxTable::Name() const { return name_; }

void ParadoxTable::SetRegionalSettings(const RegionalSettings& settings) { impl_->regional = settings; }

}  // namespace eleve
