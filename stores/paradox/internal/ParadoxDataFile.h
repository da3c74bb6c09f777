#pragma once
// A data table file (.DB) open for writing under our lock, with its header:
// the one model of the file the engine writes. Counters change in the header
// first and reach the file when WriteHeader writes the bytes that changed;
// block writes name the block and the part of it they write.

#include <cstdint>
#include <string>
#include <string_view>

#include "paradox/ParadoxFormat.h"
#include "paradox/internal/ParadoxFile.h"

namespace eleve {

class ParadoxDataFile {
 public:
  // Opens the table for writing, takes our lock and reads its header;
  // DataError when the file cannot be opened, is in use by another run of
  // ours, or holds no sound data table header. The record and block counters
  // are not checked against the file here (CheckParadoxCounters). Without
  // lock, the caller holds the table under our lock already (HeldTable).
  explicit ParadoxDataFile(const std::string& path, bool lock = true);

  const std::string& Path() const { return file_.Path(); }
  const ParadoxHeader& Header() const { return header_; }
  const ParadoxFile& File() const { return file_; }
  int64_t Size() const { return file_.Size(); }

  // The header's counters, changed in memory until WriteHeader.
  void SetRecordCount(int32_t count);
  void SetAutoIncrement(int32_t value);
  void SetFirstBlock(int block);
  void SetLastBlock(int block);
  void SetBlockCount(int blocks);  // blocks in use, in the file, and the highest
  void ForgetBlocks();             // no block at all, none free

  // Writes the span of the header's common part that differs from what the
  // file holds: the counters changed since the last write, in one write.
  void WriteHeader();

  // A block written whole, with its header; for a block past the end of the
  // file, which no chain reaches yet.
  void WriteBlock(int block, const ParadoxBlockHeader& links, std::string_view records);
  // Records into a block from the slot given (0 is the first).
  void WriteRecords(int block, int slot, std::string_view records);
  void ReadRecords(int block, int slot, void* buffer, size_t size) const;
  // The block header's words, one at a time.
  void WriteNextLink(int block, int next);
  void WritePreviousLink(int block, int previous);
  void WriteLastRecordOffset(int block, int lastRecordOffset);
  void WriteLinksAndCount(int block, const ParadoxBlockHeader& links);
  // The block's header and its records in one write; the rest of the block stays as it is.
  void WriteLinksCountAndRecords(int block, const ParadoxBlockHeader& links, std::string_view records);

  // Cuts the file after its header: what an emptied table is.
  void CutAfterHeader();
  // Everything written so far on the disk (fdatasync).
  void Flush() { file_.Flush(); }

 private:
  void WriteBlockWord(int block, int offset, int value);

  ParadoxFile file_;
  ParadoxHeader header_;
  std::string onDisk_;  // the header's common part as the file holds it
};

}  // namespace eleve
