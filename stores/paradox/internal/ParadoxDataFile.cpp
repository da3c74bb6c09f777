/*
 * Keeps a table file's header in memory and writes the file in pieces around it. The setters
 * change the copy in memory, and WriteHeader alone carries those changes to the file, while block
 * and record writes go out at once. The caller therefore decides whether blocks or counters land
 * first, and calls Flush where that order must hold on the disk. Block positions come from the
 * header, so it has to be read before anything else here works.
 */
#include "paradox/internal/ParadoxDataFile.h"

#include "common/Coding.h"
#include "common/DataError.h"

namespace eleve {

namespace {

// A block's header as its first bytes hold it.
void EncodeBlockHeader(uint8_t* at, const ParadoxBlockHeader& links) {
  // The casts keep the low 16 bits, so a negative lastRecordOffset survives: -100 is stored as
  // 0xFF9C and reads back as -100 through int16_t.
  WriteWord(at + ParadoxBlockOffset::Next, static_cast<uint16_t>(links.next));
  WriteWord(at + ParadoxBlockOffset::Previous, static_cast<uint16_t>(links.previous));
  WriteWord(at + ParadoxBlockOffset::LastRecordOffset, static_cast<uint16_t>(links.lastRecordOffset));
}

}  // namespace

// When a lock is asked for, it is taken before the header is read, so the counters held here are
// not ones another run is still changing.
ParadoxDataFile::ParadoxDataFile(const std::string& path, bool lock) : file_(path, ParadoxFile::Mode::ReadWrite) {
  // A lock taken on a file that another run has just put another in the
  // place of is no lock on the table: that run is replacing it.
  if (lock && (!file_.TryLock() || !file_.StillAtPath()))
    throw DataError("The table " + path + " is in use by another transfer");
  // The counters are checked by what needs them: appending, not emptying.
  header_ = ReadParadoxHeader(file_, ParadoxFileKinds::EngineTable, ParadoxCounters::Unchecked);
  // The baseline WriteHeader compares with. It covers the first DataHeader bytes, so a change
  // beyond them would not be noticed there.
  onDisk_.assign(header_.bytes.begin(), header_.bytes.begin() + ParadoxOffset::DataHeader);
}

void ParadoxDataFile::SetRecordCount(int32_t count) {
  header_.numRecords = count;
  WriteLong(&header_.bytes[ParadoxOffset::NumRecords], count);
}

// Changes the raw header bytes alone, unlike the setters that also keep a parsed field in step.
void ParadoxDataFile::SetAutoIncrement(int32_t value) { WriteLong(&header_.bytes[ParadoxOffset::AutoIncrement], value); }

void ParadoxDataFile::SetFirstBlock(int block) {
  header_.firstBlock = block;
  WriteWord(&header_.bytes[ParadoxOffset::FirstBlock], static_cast<uint16_t>(block));
}

void ParadoxDataFile::SetLastBlock(int block) {
  header_.lastBlock = block;
  WriteWord(&header_.bytes[ParadoxOffset::LastBlock], static_cast<uint16_t>(block));
}

void ParadoxDataFile::SetBlockCount(int blocks) {
  header_.usedBlocks = header_.fileBlocks = blocks;
  for (int offset : {ParadoxOffset::UsedBlocks, ParadoxOffset::FileBlocks, ParadoxOffset::MaxBlocks})
    WriteWord(&header_.bytes[offset], static_cast<uint16_t>(blocks));
}

// Leaves the record count as it is and does not touch the file; SetRecordCount, WriteHeader and
// CutAfterHeader do the rest of emptying a table.
void ParadoxDataFile::ForgetBlocks() {
  SetBlockCount(0);
  SetFirstBlock(0);
  SetLastBlock(0);
  header_.firstFreeBlock = 0;
  WriteWord(&header_.bytes[ParadoxOffset::FirstFreeBlock], 0);
}

void ParadoxDataFile::WriteHeader() {
  // Trims equal bytes from both ends. If just bytes 6 and 9 differ, first stops at 6 and last at
  // 10, and bytes 6 to 9 go out together, the unchanged ones between them included.
  size_t first = 0, last = onDisk_.size();
  const auto* now = header_.bytes.data();
  while (first < last && static_cast<uint8_t>(onDisk_[first]) == now[first]) ++first;
  while (last > first && static_cast<uint8_t>(onDisk_[last - 1]) == now[last - 1]) --last;
  if (first == last) return;
  file_.WriteAt(static_cast<int64_t>(first), now + first, last - first);
  // Reached only after a successful write: WriteAt throws on failure, the old baseline stays, and
  // the next call sends the span again.
  onDisk_.assign(header_.bytes.begin(), header_.bytes.begin() + ParadoxOffset::DataHeader);
}

void ParadoxDataFile::WriteBlock(int block, const ParadoxBlockHeader& links, std::string_view records) {
  std::string bytes(static_cast<size_t>(header_.blockSize), '\0');
  EncodeBlockHeader(reinterpret_cast<uint8_t*>(bytes.data()), links);
  // Replaces as many bytes as it puts in, so the string stays one block long provided the records
  // fit behind the block header. The room after them stays zero.
  bytes.replace(kParadoxBlockHeaderSize, records.size(), records);
  file_.WriteAt(header_.BlockOffset(block), bytes.data(), bytes.size());
}

// With 50-byte records, slot 3 starts 150 bytes after the block header. The block's last record
// offset is not changed here, so added records need that word written too.
void ParadoxDataFile::WriteRecords(int block, int slot, std::string_view records) {
  file_.WriteAt(header_.BlockOffset(block) + kParadoxBlockHeaderSize + int64_t(slot) * header_.recordSize,
                records.data(), records.size());
}

void ParadoxDataFile::ReadRecords(int block, int slot, void* buffer, size_t size) const {
  file_.ReadAt(header_.BlockOffset(block) + kParadoxBlockHeaderSize + int64_t(slot) * header_.recordSize, buffer, size);
}

void ParadoxDataFile::WriteBlockWord(int block, int offset, int value) {
  uint8_t word[2];
  WriteWord(word, static_cast<uint16_t>(value));
  file_.WriteAt(header_.BlockOffset(block) + offset, word, sizeof word);
}

void ParadoxDataFile::WriteNextLink(int block, int next) { WriteBlockWord(block, ParadoxBlockOffset::Next, next); }

void ParadoxDataFile::WritePreviousLink(int block, int previous) {
  WriteBlockWord(block, ParadoxBlockOffset::Previous, previous);
}

void ParadoxDataFile::WriteLastRecordOffset(int block, int lastRecordOffset) {
  WriteBlockWord(block, ParadoxBlockOffset::LastRecordOffset, lastRecordOffset);
}

// Sends the three words in one write instead of three; the records behind them are not touched.
void ParadoxDataFile::WriteLinksAndCount(int block, const ParadoxBlockHeader& links) {
  uint8_t words[kParadoxBlockHeaderSize];
  EncodeBlockHeader(words, links);
  file_.WriteAt(header_.BlockOffset(block), words, sizeof words);
}

void ParadoxDataFile::WriteLinksCountAndRecords(int block, const ParadoxBlockHeader& links, std::string_view records) {
  std::string bytes(kParadoxBlockHeaderSize, '\0');
  EncodeBlockHeader(reinterpret_cast<uint8_t*>(bytes.data()), links);
  bytes.append(records);
  file_.WriteAt(header_.BlockOffset(block), bytes.data(), bytes.size());
}

void ParadoxDataFile::CutAfterHeader() { file_.Truncate(header_.headerSize); }

}  // namespace eleve
