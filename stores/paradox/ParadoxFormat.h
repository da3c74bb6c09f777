#pragma once
// The layout of a Paradox data table file (.DB), shared by the record file of a
// secondary index (.Xnn, .XGn): the header with its field descriptors, and the
// chain of data blocks that holds the records. Parsing checks that the header
// adds up; nothing here writes.

#include <cstdint>
#include <string>
#include <vector>

#include "common/Coding.h"

namespace eleve {

class ParadoxFile;

enum class ParadoxType : uint8_t {
  Alpha = 0x01,
  Date = 0x02,
  Short = 0x03,
  Long = 0x04,
  Money = 0x05,
  Number = 0x06,
  Logical = 0x09,
  Memo = 0x0C,
  Blob = 0x0D,
  FormattedMemo = 0x0E,
  Ole = 0x0F,
  Graphic = 0x10,
  Time = 0x14,
  Timestamp = 0x15,
  AutoIncrement = 0x16,
  Bcd = 0x17,
  Bytes = 0x18,
};

// One column: its name, type, width in the record (bytes) and place in it.
struct ParadoxField {
  std::string name;  // as the table defines it (bytes of the table's code page)
  ParadoxType type = ParadoxType::Alpha;
  int size = 0;      // bytes in the record
  int decimals = 0;  // BCD only: digits after the point
  int offset = 0;    // from the start of the record
};

// Offsets of the header words this engine reads or writes. The common part
// (up to DataHeader) is laid out alike in data tables, the record files of
// secondary indexes and the index files; Paradox 4 and later data tables add
// their own part after it.
namespace ParadoxOffset {
constexpr int RecordSize = 0x00;
constexpr int HeaderSize = 0x02;
constexpr int FileType = 0x04;
constexpr int MaxTableSize = 0x05;  // the block size in KiB
constexpr int NumRecords = 0x06;
constexpr int UsedBlocks = 0x0A;
constexpr int FileBlocks = 0x0C;
constexpr int FirstBlock = 0x0E;
constexpr int LastBlock = 0x10;
constexpr int Reserved12 = 0x12;  // 3 in the tables the BDE makes
constexpr int IndexRootBlock = 0x1E;  // an index file's root block
constexpr int IndexLevels = 0x20;     // an index file's levels
constexpr int NumFields = 0x21;
constexpr int PrimaryKeyFields = 0x23;
constexpr int Encryption1 = 0x25;
constexpr int SortOrder = 0x29;
constexpr int IndexTableTie = 0x2C;  // an index file's tie to its table's change count
constexpr int ChangeCount1 = 0x2D;
constexpr int ChangeCount2 = 0x2E;
constexpr int SecondaryIndexTie = 0x2F;  // a secondary index's tie to its record file
constexpr int TableNamePointer = 0x30;
constexpr int FieldInfoPointer = 0x34;
constexpr int WriteProtected = 0x38;
constexpr int FileVersion = 0x39;
constexpr int MaxBlocks = 0x3A;
constexpr int AuxPasswords = 0x3D;
constexpr int Reserved3E = 0x3E;  // 1F 0F in the tables the BDE makes
constexpr int AutoIncrement = 0x49;
constexpr int FirstFreeBlock = 0x4D;
constexpr int UsedHeaderEnd = 0x51;  // where the header's used bytes end
constexpr int Reserved56 = 0x56;     // 20 in the tables the BDE makes
constexpr int DataHeader = 0x58;     // end of the common part: a data table's own part starts here
constexpr int FileVersion2 = 0x58;
constexpr int FileVersion3 = 0x5A;
constexpr int Encryption2 = 0x5C;
constexpr int UpdateTime = 0x60;
constexpr int HighestFieldNumber = 0x64;
constexpr int FieldNumbersPointer = 0x66;  // from DataHeader
constexpr int CodePage = 0x6A;
constexpr int Reserved6C = 0x6C;           // 01 01 in the tables the BDE makes
constexpr int SortOrderPointer = 0x6E;     // from DataHeader
constexpr int ChangeCount4 = 0x70;
constexpr int DataHeaderEnd = 0x78;        // the field list starts here (Paradox 4 and later)
}  // namespace ParadoxOffset

// A data block's header: three words before its records.
namespace ParadoxBlockOffset {
constexpr int Next = 0x00;
constexpr int Previous = 0x02;
constexpr int LastRecordOffset = 0x04;
}  // namespace ParadoxBlockOffset
constexpr int kParadoxBlockHeaderSize = 6;

// The words every file of a table starts with (the data file, its index
// files, the record file of a secondary index): sizes and block counters.
struct ParadoxCommonHeader {
  int recordSize = 0;
  int headerSize = 0;
  int fileType = 0;  // data: 0 keyed, 2 unkeyed; secondary records: 3 5 6 8; index: 1 4 7
  int blockSize = 0;
  int32_t numRecords = 0;  // records of a data file; entries on every level of an index
  int usedBlocks = 0;
  int fileBlocks = 0;
  int firstBlock = 0;
  int lastBlock = 0;
  int version = 0;  // file version byte: 3 = 3.0, 4 = 3.5, 5..9 = 4, 10..11 = 5, 12 = 7

  // The words as the first ParadoxOffset::DataHeader bytes of a file hold them.
  static ParadoxCommonHeader Read(const uint8_t* bytes);
  int64_t BlockOffset(int block) const { return headerSize + int64_t(block - 1) * blockSize; }
};

// The header of a data table as read from its file.
struct ParadoxHeader : ParadoxCommonHeader {
  std::vector<uint8_t> bytes;  // the whole header, headerSize bytes
  int firstFreeBlock = 0;
  int primaryKeyFields = 0;
  bool encrypted = false;
  int codePage = 0;  // 0 when the header holds none (Paradox 3.x)
  std::string sortOrder;
  std::string tableName;
  std::vector<ParadoxField> fields;

  int RecordsPerBlock() const { return (blockSize - kParadoxBlockHeaderSize) / recordSize; }
  uint8_t SortOrderCode() const { return bytes[ParadoxOffset::SortOrder]; }
  uint8_t ChangeCount() const { return bytes[ParadoxOffset::ChangeCount1]; }
  bool IsKeyed() const { return fileType != 2 || primaryKeyFields != 0; }
  int32_t AutoIncrementValue() const;
};

// The files whose header a parse accepts. EngineTable: the data tables the
// engine opens (file types 0 and 2, Paradox 3.5 and later). AnyRecordFile:
// also Paradox 3.0 tables and the record files of secondary indexes (.Xnn:
// types 3 and 5, .XGn: 6 and 8), laid out alike, for reading raw records.
enum class ParadoxFileKinds { EngineTable, AnyRecordFile };

// Whether a parse checks the record and block counters against the file.
// Unchecked serves emptying, which rewrites them: a power cut may have kept a
// header's new counters and lost the blocks or the growth they count.
enum class ParadoxCounters { Checked, Unchecked };

// Parses and checks a data table's header; fileSize is the file's length.
// DataError (naming path) when the bytes are no data table or do not add up.
ParadoxHeader ParseParadoxHeader(const std::vector<uint8_t>& bytes, int64_t fileSize, const std::string& path,
                                 ParadoxFileKinds accepted = ParadoxFileKinds::EngineTable,
                                 ParadoxCounters counters = ParadoxCounters::Checked);

// Reads the header of an open table file (DataError naming it when unreadable).
ParadoxHeader ReadParadoxHeader(const ParadoxFile& file,
                                ParadoxFileKinds accepted = ParadoxFileKinds::EngineTable,
                                ParadoxCounters counters = ParadoxCounters::Checked);

// DataError (naming path) when the header's record and block counters do
// not describe blocks a file of fileSize bytes can hold.
void CheckParadoxCounters(const ParadoxHeader& header, int64_t fileSize, const std::string& path);

// One data block's header.
struct ParadoxBlockHeader {
  int next = 0;
  int previous = 0;
  int lastRecordOffset = 0;  // (records in the block - 1) * recordSize; negative when empty
  int RecordCount(int recordSize) const { return lastRecordOffset < 0 ? 0 : lastRecordOffset / recordSize + 1; }
};

using ParadoxBlockChain = std::vector<std::pair<int, ParadoxBlockHeader>>;

// Block numbers of the chain from the first block, each with its header;
// DataError when the chain loops, leaves the file or disagrees with the header.
// With allowInterruptedPost, a chain holding one record more than the header
// counts (a Post cut short after its record and block were written, before
// the header's counters) is accepted, also when that record opened a new
// block right after the header's last one. Blocks after a header that counts
// none are left over from an emptying cut short and make no chain.
ParadoxBlockChain ReadParadoxBlockChain(const ParadoxFile& file, const ParadoxHeader& header,
                                        bool allowInterruptedPost = false);

// Records held by the blocks of a chain.
int64_t ParadoxChainRecords(const ParadoxBlockChain& chain, int recordSize);

}  // namespace eleve
