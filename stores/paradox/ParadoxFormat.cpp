#include "paradox/ParadoxFormat.h"


#include <set>

#include "common/DataError.h"
#include "paradox/internal/ParadoxFile.h"

namespace eleve {

int32_t ParadoxHeader::AutoIncrementValue() const { return static_cast<int32_t>(ReadLong(&bytes[ParadoxOffset::AutoIncrement])); }

ParadoxCommonHeader ParadoxCommonHeader::Read(const uint8_t* b) {
  ParadoxCommonHeader h;
  h.recordSize = ReadWord(b + ParadoxOffset::RecordSize);
  h.headerSize = ReadWord(b + ParadoxOffset::HeaderSize);
  h.fileType = b[ParadoxOffset::FileType];
  h.blockSize = b[ParadoxOffset::MaxTableSize] * 1024;
  h.numRecords = static_cast<int32_t>(ReadLong(b + ParadoxOffset::NumRecords));
  h.usedBlocks = ReadWord(b + ParadoxOffset::UsedBlocks);
  h.fileBlocks = ReadWord(b + ParadoxOffset::FileBlocks);
  h.firstBlock = ReadWord(b + ParadoxOffset::FirstBlock);
  h.lastBlock = ReadWord(b + ParadoxOffset::LastBlock);
  h.version = b[ParadoxOffset::FileVersion];
  return h;
}

namespace {

constexpr int kCommonHeaderEnd = ParadoxOffset::DataHeader;
constexpr int kVersion4HeaderEnd = ParadoxOffset::DataHeaderEnd;

[[noreturn]] void Damaged(const std::string& path, const std::string& why) {
  throw DataError("The table " + path + " is damaged or is no Paradox table: " + why);
}

// Width in the record of a field type, given its size byte; 0 for a type we do not know.
int FieldWidth(ParadoxType type, int sizeByte) {
  switch (type) {
    case ParadoxType::Alpha:
    case ParadoxType::Bytes:
      return sizeByte;
    case ParadoxType::Memo:
    case ParadoxType::Blob:
    case ParadoxType::FormattedMemo:
    case ParadoxType::Ole:
    case ParadoxType::Graphic:
      // The leading part of the value kept in the record, then the 10-byte
      // pointer into the blob file.
      return sizeByte >= 10 ? sizeByte : -1;
    case ParadoxType::Date:
    case ParadoxType::Long:
    case ParadoxType::Time:
    case ParadoxType::AutoIncrement:
      return sizeByte == 4 ? 4 : -1;
    case ParadoxType::Short:
      return sizeByte == 2 ? 2 : -1;
    case ParadoxType::Money:
    case ParadoxType::Number:
    case ParadoxType::Timestamp:
      return sizeByte == 8 ? 8 : -1;
    case ParadoxType::Logical:
      return sizeByte == 1 ? 1 : -1;
    case ParadoxType::Bcd:
      return sizeByte <= 32 ? 17 : -1;
  }
  return -1;
}

}  // namespace

ParadoxHeader ParseParadoxHeader(const std::vector<uint8_t>& bytes, int64_t fileSize, const std::string& path,
                                 ParadoxFileKinds accepted, ParadoxCounters counters) {
  if (bytes.size() < kCommonHeaderEnd) Damaged(path, "the header is too short");
  const uint8_t* b = bytes.data();
  ParadoxHeader h;
  static_cast<ParadoxCommonHeader&>(h) = ParadoxCommonHeader::Read(b);
  h.firstFreeBlock = ReadWord(b + ParadoxOffset::FirstFreeBlock);
  h.primaryKeyFields = static_cast<int16_t>(ReadWord(b + ParadoxOffset::PrimaryKeyFields));
  const int numFields = static_cast<int16_t>(ReadWord(b + ParadoxOffset::NumFields));

  const bool anyRecordFile = accepted == ParadoxFileKinds::AnyRecordFile;
  const bool dataTable = h.fileType == 0 || h.fileType == 2;
  const bool indexRecords = h.fileType == 3 || h.fileType == 5 || h.fileType == 6 || h.fileType == 8;
  if (!dataTable && !(indexRecords && anyRecordFile))
    Damaged(path, "it is no data table (file type " + std::to_string(h.fileType) + ")");
  if (h.version < 3 || h.version > 12) Damaged(path, "unknown file version " + std::to_string(h.version));
  if (h.version == 3 && !anyRecordFile) throw DataError("The table " + path + " is a Paradox 3.0 table, which cannot be read or written");
  if (h.headerSize < kCommonHeaderEnd || h.headerSize > fileSize) Damaged(path, "bad header size");
  if (h.blockSize == 0 || h.blockSize > 32 * 1024) Damaged(path, "bad block size");
  if (h.recordSize <= 0 || h.recordSize > h.blockSize - kParadoxBlockHeaderSize) Damaged(path, "bad record size");
  if (numFields <= 0 || numFields > 255) Damaged(path, "bad number of fields");
  if (bytes.size() < static_cast<size_t>(h.headerSize)) Damaged(path, "the header is too short");

  const bool version4 = h.version >= 5;
  // Paradox 4 and later headers hold the second encryption word and the code
  // page past the common part.
  if (version4 && h.headerSize < kVersion4HeaderEnd) Damaged(path, "the header is too short");
  h.encrypted = version4 ? ReadLong(b + ParadoxOffset::Encryption2) != 0
                         : ReadLong(b + ParadoxOffset::Encryption1) != 0;
  if (version4) h.codePage = ReadWord(b + ParadoxOffset::CodePage);

  size_t at = version4 ? kVersion4HeaderEnd : kCommonHeaderEnd;
  auto need = [&](size_t count) {
    if (at + count > static_cast<size_t>(h.headerSize)) Damaged(path, "the field list runs past the header");
  };
  need(2 * static_cast<size_t>(numFields));
  int offset = 0;
  for (int i = 0; i < numFields; ++i, at += 2) {
    ParadoxField field;
    field.type = static_cast<ParadoxType>(b[at]);
    const int sizeByte = b[at + 1];
    field.size = FieldWidth(field.type, sizeByte);
    if (field.size <= 0) Damaged(path, "field " + std::to_string(i + 1) + " has an unknown type or size");
    if (field.type == ParadoxType::Bcd) field.decimals = sizeByte;
    field.offset = offset;
    offset += field.size;
    h.fields.push_back(field);
  }
  if (offset != h.recordSize) Damaged(path, "the fields do not fill the record");

  // Pointers of the running engine (table name, then one per field name).
  need(4 + 4 * static_cast<size_t>(numFields));
  at += 4 + 4 * static_cast<size_t>(numFields);
  const size_t tableNameLength = h.version >= 12 ? 261 : 79;
  need(tableNameLength);
  h.tableName = std::string(reinterpret_cast<const char*>(b + at), tableNameLength).c_str();
  at += tableNameLength;
  for (auto& field : h.fields) {
    size_t end = at;
    while (end < static_cast<size_t>(h.headerSize) && b[end] != 0) ++end;
    if (end >= static_cast<size_t>(h.headerSize)) Damaged(path, "a field name runs past the header");
    field.name.assign(reinterpret_cast<const char*>(b + at), end - at);
    at = end + 1;
  }
  // Encrypted tables keep their password data in between; Paradox 3.0 headers
  // end with the field names.
  if (!h.encrypted && h.version > 3) {
    need(2 * static_cast<size_t>(numFields));
    at += 2 * static_cast<size_t>(numFields);
    size_t end = at;
    while (end < static_cast<size_t>(h.headerSize) && b[end] != 0) ++end;
    h.sortOrder.assign(reinterpret_cast<const char*>(b + at), end - at);
  }

  h.bytes.assign(bytes.begin(), bytes.begin() + h.headerSize);
  if (counters == ParadoxCounters::Checked) CheckParadoxCounters(h, fileSize, path);
  return h;
}

void CheckParadoxCounters(const ParadoxHeader& h, int64_t fileSize, const std::string& path) {
  // The counters must describe the blocks the file holds.
  if (h.numRecords < 0) Damaged(path, "negative record count");
  if (h.usedBlocks > h.fileBlocks || h.firstBlock > h.fileBlocks || h.lastBlock > h.fileBlocks ||
      h.firstFreeBlock > h.fileBlocks)
    Damaged(path, "block numbers outside the file");
  if ((h.fileBlocks == 0) != (h.firstBlock == 0) && h.numRecords > 0) Damaged(path, "records without blocks");
  if (static_cast<int64_t>(h.numRecords) > static_cast<int64_t>(h.fileBlocks) * h.RecordsPerBlock())
    Damaged(path, "more records than the blocks can hold");
  if (h.fileBlocks > 0 && fileSize < h.BlockOffset(h.fileBlocks) + kParadoxBlockHeaderSize)
    Damaged(path, "the file is shorter than its blocks");
}

ParadoxHeader ReadParadoxHeader(const ParadoxFile& file, ParadoxFileKinds accepted, ParadoxCounters counters) {
  const std::string& path = file.Path();
  std::vector<uint8_t> start(kCommonHeaderEnd);
  const int64_t size = file.Size();
  if (size < kCommonHeaderEnd) Damaged(path, "the file is too short");
  file.ReadAt(0, start.data(), start.size());
  const int headerSize = ReadWord(start.data() + ParadoxOffset::HeaderSize);
  if (headerSize < kCommonHeaderEnd || headerSize > size) Damaged(path, "bad header size");
  std::vector<uint8_t> bytes(static_cast<size_t>(headerSize));
  file.ReadAt(0, bytes.data(), bytes.size());
  return ParseParadoxHeader(bytes, size, path, accepted, counters);
}

int64_t ParadoxChainRecords(const ParadoxBlockChain& chain, int recordSize) {
  int64_t records = 0;
  for (const auto& [number, block] : chain) records += block.RecordCount(recordSize);
  return records;
}

namespace {
ParadoxBlockHeader ReadBlockHeader(const ParadoxFile& file, const ParadoxHeader& header, int block) {
  uint8_t raw[kParadoxBlockHeaderSize];
  file.ReadAt(header.BlockOffset(block), raw, sizeof raw);
  ParadoxBlockHeader bh;
  bh.next = ReadWord(raw);
  bh.previous = ReadWord(raw + 2);
  bh.lastRecordOffset = static_cast<int16_t>(ReadWord(raw + 4));
  return bh;
}

bool FirstBlockOfAPostIntoAnEmptyTable(const ParadoxFile& file, const ParadoxHeader& header) {
  const ParadoxBlockHeader first = ReadBlockHeader(file, header, 1);
  return first.next == 0 && first.previous == 0 && first.lastRecordOffset == 0;
}
}  // namespace

ParadoxBlockChain ReadParadoxBlockChain(const ParadoxFile& file, const ParadoxHeader& header,
                                        bool allowInterruptedPost) {
  const std::string& path = file.Path();
  ParadoxBlockChain chain;
  const int64_t fileSize = file.Size();
  // An interrupted Post may have linked one whole block past the counted ones.
  const bool extraBlockInFile = allowInterruptedPost && fileSize >= header.BlockOffset(header.fileBlocks + 2);
  // Emptying writes the zero counters before it cuts the file. A header that
  // counts no block followed by blocks is an emptying cut short, unless the
  // first block is what a Post into the empty table writes: one record,
  // linked nowhere.
  if (extraBlockInFile && header.fileBlocks == 0 && header.numRecords == 0 &&
      !FirstBlockOfAPostIntoAnEmptyTable(file, header))
    return chain;
  const int highestBlock = header.fileBlocks + (extraBlockInFile ? 1 : 0);
  const int firstBlock = header.firstBlock != 0 ? header.firstBlock : (extraBlockInFile ? 1 : 0);
  if (highestBlock == 0 || firstBlock == 0) {
    if (header.numRecords != 0) Damaged(path, "records without blocks");
    return chain;
  }
  std::set<int> seen;
  int previous = 0;
  const int lastAllowed = (header.RecordsPerBlock() - 1) * header.recordSize;
  for (int block = firstBlock; block != 0;) {
    if (block < 0 || block > highestBlock || !seen.insert(block).second) Damaged(path, "the block chain is broken");
    const int64_t offset = header.BlockOffset(block);
    if (offset + kParadoxBlockHeaderSize > fileSize) Damaged(path, "a block lies past the end of the file");
    const ParadoxBlockHeader bh = ReadBlockHeader(file, header, block);
    // A keyed table's split cut short may have turned a back link to its
    // new block before linking that block in; the table's Open repairs it.
    const bool splitCutShort = allowInterruptedPost && header.fileType == 0 && bh.previous == header.fileBlocks + 1 &&
                               extraBlockInFile;
    if (bh.previous != previous && !splitCutShort) Damaged(path, "the block chain is broken");
    if (bh.lastRecordOffset > lastAllowed || (bh.lastRecordOffset >= 0 && bh.lastRecordOffset % header.recordSize != 0))
      Damaged(path, "a block holds a bad record count");
    chain.emplace_back(block, bh);
    previous = block;
    block = bh.next;
  }
  const int64_t records = ParadoxChainRecords(chain, header.recordSize);
  const bool exact = records == header.numRecords && previous == header.lastBlock;
  const bool interrupted = allowInterruptedPost && records == header.numRecords + 1 &&
                           (previous == header.lastBlock || (previous == header.fileBlocks + 1 && chain.size() >= 1 &&
                                                             chain.back().second.previous == header.lastBlock));
  if (!exact && !interrupted) {
    if (records != header.numRecords) Damaged(path, "the record count differs from the blocks");
    Damaged(path, "the last block differs from the header");
  }
  return chain;
}

}  // namespace eleve
