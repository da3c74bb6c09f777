/*
 * Compares a table with the snapshot of a complete one, once through its raw bytes and once
 * through each of two readers. CheckPrefix decodes the header, walks the block chain, checks the
 * primary index of a keyed table, then compares the rows of both readers. The number of records
 * found in the chain is what our reader must give, while pxlib must give the header's count.
 * Faults gather in one text stream, so a single call can report several; only an unreadable header
 * or a zero record or block size ends the check early.
 */
#include "TargetCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <set>
#include <sstream>

#include "paradox/internal/ParadoxIndex.h"
#include "paradox/ParadoxReader.h"

namespace eleve {

namespace {

// Low byte first: the bytes 34 12 (hex) give 0x1234.
uint16_t Word(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }
int32_t Long(const uint8_t* at) {
  // Each byte is widened to unsigned before its shift, because a top byte of 0x80 or more shifted
  // by 24 would not fit an int.
  return static_cast<int32_t>(uint32_t(at[0]) | (uint32_t(at[1]) << 8) | (uint32_t(at[2]) << 16) |
                              (uint32_t(at[3]) << 24));
}

// The counters of a data table's header, read from its bytes.
struct Counters {
  int recordSize = 0, headerSize = 0, blockSize = 0;
  int32_t records = 0;
  int usedBlocks = 0, fileBlocks = 0, firstBlock = 0, lastBlock = 0, maxBlocks = 0, firstFreeBlock = 0;
};

// One block of the chain. Numbers start at 1, so 0 in next or previous means there is no
// neighbour.
struct Block {
  int number = 0;
  int next = 0;
  int previous = 0;
  int records = 0;
};

// A file descriptor that closes itself.
class Descriptor {
 public:
  explicit Descriptor(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  bool Read(int64_t offset, void* buffer, size_t size) const {
    // A short read counts as a failure, so a block cut off by the end of the file is noticed; a
    // file that could not be opened fails here too.
    return fd_ >= 0 && pread(fd_, buffer, size, offset) == static_cast<ssize_t>(size);
  }
  int64_t Size() const {
    struct stat info {};
    return fd_ >= 0 && fstat(fd_, &info) == 0 ? info.st_size : -1;
  }

 private:
  int fd_;
};

// Walks the block chain as the header's first block starts it, following
// the links (and past the header's last block, where a Post cut short may
// have linked one more). Faults go to problems.
std::vector<Block> WalkBlocks(const Descriptor& file, const Counters& c, std::ostringstream& problems) {
  std::vector<Block> chain;
  std::set<int> seen;
  int previous = 0;
  for (int number = c.firstBlock; number != 0;) {
    // The set ends a chain that loops. One block past the header's count is allowed: with 3 file
    // blocks, block 4 is still followed and block 5 is refused.
    if (!seen.insert(number).second || number > c.fileBlocks + 1) {
      problems << "the chain reaches block " << number << " again or past the file's blocks; ";
      break;
    }
    uint8_t raw[6];
    // Block 1 begins right after the header: with a header and blocks of 2048 bytes, block 3
    // begins at 2048 + 2 * 2048 = 6144.
    if (!file.Read(c.headerSize + int64_t(number - 1) * c.blockSize, raw, sizeof raw)) {
      problems << "block " << number << " lies past the end of the file; ";
      break;
    }
    Block block{number, Word(raw), Word(raw + 2), 0};
    const int16_t lastOffset = static_cast<int16_t>(Word(raw + 4));
    // The stored offset is that of the last record, counted from the first, and is negative in an
    // empty block. With records of 50 bytes, offset 100 means 100 / 50 + 1 = 3 records. The caller
    // has already refused a record size of zero.
    block.records = lastOffset < 0 ? 0 : lastOffset / c.recordSize + 1;
    if (lastOffset >= 0 && lastOffset % c.recordSize != 0) problems << "block " << number << " has a bad record offset; ";
    // The first block must link back to 0 and each later one to the block visited just before it.
    // A wrong link is noted, but the walk goes on.
    if (block.previous != previous) problems << "block " << number << " links back to " << block.previous << "; ";
    if (block.records == 0) problems << "block " << number << " in the chain holds no record; ";
    chain.push_back(block);
    previous = number;
    number = block.next;
  }
  return chain;
}

// The primary index of a keyed table against the chain: every data block
// with its record count, in chain order; or the same before the chain's last
// record was added.
void CheckPrimaryIndex(const std::string& tablePath, const std::vector<Block>& chain, PrefixState& state,
                       std::ostringstream& problems) {
  // Drops the last three characters, so the path must end in an extension of two letters: ELEVE.DB
  // gives ELEVE.PX.
  const std::string indexPath = tablePath.substr(0, tablePath.size() - 3) + ".PX";
  std::vector<std::pair<int, int>> indexed;  // block, records
  try {
    for (const ParadoxIndexEntry& entry : ParadoxPrimaryIndex::Load(indexPath).DataBlockEntries())
      indexed.emplace_back(entry.block, entry.count);
  } catch (const std::exception& error) {
    problems << "the primary index cannot be read: " << error.what() << "; ";
    return;
  }
  std::vector<std::pair<int, int>> blocks;
  for (const Block& block : chain) blocks.emplace_back(block.number, block.records);
  if (indexed == blocks) return;
  if (!blocks.empty()) {
    // Takes the last record away again to get the blocks as they stood before it. A last block of
    // 5 records becomes one of 4; a block holding a single record disappears, since the earlier
    // index could not have named it.
    if (--blocks.back().second == 0) blocks.pop_back();
    if (indexed == blocks) {
      state.indexLags = true;
      return;
    }
  }
  problems << "the primary index names " << indexed.size() << " blocks that are not the chain's " << chain.size()
           << "; ";
}

// Quotes keep an empty string, shown as '', apart from a value that is absent.
std::string Shown(const std::optional<std::string>& value) { return value ? "'" + *value + "'" : "blank"; }

}  // namespace

TableSnapshot Snapshot(const std::string& path) {
  TableSnapshot snapshot;
  for (const ParadoxRow& row : ParadoxReader(path).ReadRows()) snapshot.ours.push_back(row.Values());
  PxlibTable pxlib(path);
  snapshot.pxlib = pxlib.Rows();
  return snapshot;
}

std::string CheckPrefix(const std::string& path, const TableSnapshot& expected, PrefixState& state) {
  std::ostringstream problems;

  // The header and the chain, read here byte by byte.
  const Descriptor file(path);
  // 0x58 bytes reach past the last field used below, the word at 0x4D.
  uint8_t head[0x58];
  if (!file.Read(0, head, sizeof head)) return "the header cannot be read";
  Counters c;
  c.recordSize = Word(head + 0x00);
  c.headerSize = Word(head + 0x02);
  // The header gives the block size in units of 1024 bytes, so a 2 there means 2048.
  c.blockSize = head[0x05] * 1024;
  c.records = Long(head + 0x06);
  c.usedBlocks = Word(head + 0x0A);
  c.fileBlocks = Word(head + 0x0C);
  c.firstBlock = Word(head + 0x0E);
  c.lastBlock = Word(head + 0x10);
  c.maxBlocks = Word(head + 0x3A);
  c.firstFreeBlock = Word(head + 0x4D);
  // WalkBlocks divides by the record size, so a zero must be refused before it runs.
  if (c.recordSize <= 0 || c.blockSize <= 0) return "the header gives no record or block size";
  const std::vector<Block> chain = WalkBlocks(file, c, problems);
  int inBlocks = 0;
  for (const Block& block : chain) inBlocks += block.records;
  // Both numbers must be set before the chain is judged below, because headerLags() is worked out
  // from them.
  state.counted = c.records;
  state.inBlocks = inBlocks;

  // With 7 records counted, 7 or 8 in the blocks pass; 6 or 9 are a fault.
  if (inBlocks != c.records && inBlocks != c.records + 1)
    problems << "the header counts " << c.records << " records, the blocks hold " << inBlocks << "; ";
  if (c.usedBlocks != c.fileBlocks || c.maxBlocks != c.fileBlocks || c.firstFreeBlock != 0)
    problems << "block counters disagree (used " << c.usedBlocks << ", file " << c.fileBlocks << ", max "
             << c.maxBlocks << ", first free " << c.firstFreeBlock << "); ";
  // Only a shorter file is a fault, as a block added beyond the header's count makes it longer.
  if (file.Size() < c.headerSize + int64_t(c.fileBlocks) * c.blockSize) problems << "the file is shorter than its blocks; ";
  if (chain.empty()) {
    if (c.firstBlock != 0 || c.lastBlock != 0 || c.fileBlocks != 0) problems << "an empty chain with block counters set; ";
  } else {
    // Every block of the file is in the chain; a Post cut short may have
    // added one block past the header's count.
    const int blocks = static_cast<int>(chain.size());
    // The extra block is accepted only together with an extra record: a header of 3 blocks and 20
    // records may go with a chain of 4 blocks and 21 records, but not with 4 blocks and 20
    // records.
    const bool extraBlock = blocks == c.fileBlocks + 1 && state.headerLags();
    if (blocks != c.fileBlocks && !extraBlock)
      problems << "the chain has " << blocks << " blocks, the header " << c.fileBlocks << "; ";
    const int last = extraBlock ? chain[chain.size() - 2].number : chain.back().number;
    if (c.lastBlock != last) problems << "the header's last block is " << c.lastBlock << ", the chain's " << last << "; ";
  }

  if (head[0x04] == 0) CheckPrimaryIndex(path, chain, state, problems);  // file type 0: keyed

  // Our reader: the records of the chain, each equal to the expected one.
  try {
    const std::vector<ParadoxRow> rows = ParadoxReader(path).ReadRows();
    if (static_cast<int>(rows.size()) != inBlocks)
      problems << "our reader gives " << rows.size() << " records, the blocks hold " << inBlocks << "; ";
    if (rows.size() > expected.ours.size()) problems << "more records than the complete table; ";
    // Stops at the shorter of the two lists, so a table holding fewer records than the complete
    // one is no fault in itself.
    for (size_t i = 0; i < rows.size() && i < expected.ours.size(); ++i) {
      const auto& values = rows[i].Values();
      if (values == expected.ours[i]) continue;
      problems << "record " << i + 1 << " differs from the complete table's";
      for (size_t k = 0; k < values.size() && k < expected.ours[i].size(); ++k)
        if (values[k] != expected.ours[i][k])
          problems << " (column " << k + 1 << ": " << Shown(values[k]) << " for " << Shown(expected.ours[i][k]) << ")";
      problems << "; ";
      // Only the first differing record is described, with its columns, so that one shift does not
      // fill the report with all the records after it.
      break;
    }
  } catch (const std::exception& error) {
    problems << "our reader refuses the table: " << error.what() << "; ";
  }

  // pxlib: the records the header counts, each equal to the expected one.
  try {
    PxlibTable pxlib(path);
    const std::vector<PxlibRow> rows = pxlib.Rows();
    // A record the header does not count yet is not expected here, unlike in our reader's rows
    // above.
    if (static_cast<int>(rows.size()) != c.records) problems << "pxlib gives " << rows.size() << " records; ";
    for (size_t i = 0; i < rows.size() && i < expected.pxlib.size(); ++i) {
      if (rows[i] == expected.pxlib[i]) continue;
      problems << "pxlib's record " << i + 1 << " differs from the complete table's; ";
      break;
    }
    for (const std::string& error : pxlib.Errors()) problems << "pxlib: " << error << "; ";
  } catch (const std::exception& error) {
    problems << "pxlib refuses the table: " << error.what() << "; ";
  }
  return problems.str();
}

}  // namespace eleve
