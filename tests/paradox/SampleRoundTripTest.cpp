// Every unkeyed, unprotected sample table made by the BDE or by Paradox:
// emptied by our engine it looks as the BDE leaves an empty table, and refilled
// with its own records (read by our reader, written back as text) it holds,
// for pxlib, exactly the records it held before, under an unchanged header.

#include <gtest/gtest.h>

#include <set>

#include "paradox/ParadoxFormat.h"
#include "paradox/ParadoxReader.h"
#include "paradox/ParadoxTable.h"
#include "PxlibTable.h"
#include "common/RegionalSettings.h"
#include "SampleFiles.h"

namespace eleve {

namespace {

const char* const kUnkeyedSamples[] = {
    "db/CONTACTS.DB",     "db/DECIMAL.DB",        "db/ROMAN8.db",        "fields/bcd.db",
    "fields/bytes.db",    "fields/date35.db",     "fields/date4.db",     "fields/date5.db",
    "fields/date7.db",    "fields/logical.db",    "fields/time.db",      "fields/timestamp.db",
    "joins/destination.db", "joins/joina.db",     "joins/joinb.db",      "joins/origin.db",
    "joins/paradox-ascii.db",
};

// Header words that count records and blocks, the next autoincrement value
// and the update time: the only bytes a refill may change.
std::set<size_t> CounterBytes() {
  std::set<size_t> offsets;
  for (size_t o = 0x06; o < 0x12; ++o) offsets.insert(o);  // records, blocks, first and last block
  for (size_t o : {0x3A, 0x3B}) offsets.insert(o);          // blocks again
  for (size_t o = 0x49; o < 0x4F; ++o) offsets.insert(o);  // autoincrement, first free block
  for (size_t o = 0x60; o < 0x64; ++o) offsets.insert(o);  // update time
  return offsets;
}

std::string Hex(uint8_t byte) {
  static const char* digits = "0123456789abcdef";
  return std::string{digits[byte >> 4], digits[byte & 15]};
}

class SampleRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(SampleRoundTrip, EmptiedLikeTheBdeThenRefilledWithItsOwnRecords) {
  SKIP_WITHOUT_SAMPLES();
  TempDir dir;
  const std::string path = CopySampleFamily(GetParam(), dir);
  const std::vector<uint8_t> original = FileBytes(path);
  const ParadoxReader originalReader(path);
  const std::vector<ParadoxRow> originalRows = originalReader.ReadRows();
  const std::vector<std::string> names = originalReader.FieldNames();
  std::vector<PxlibRow> pxlibOriginal;
  {
    PxlibTable pxlib(path);
    pxlibOriginal = pxlib.Rows();
  }
  ASSERT_EQ(static_cast<int>(originalRows.size()), originalReader.RecordCount());

  ParadoxTable table;
  table.SetRegionalSettings(RegionalSettings('.', "yyyy-MM-dd"));
  table.SetTableName(path);
  table.EmptyTable();

  // Empty as the BDE leaves it: the header alone, counters zero, the rest as it was.
  const std::vector<uint8_t> emptied = FileBytes(path);
  const int headerSize = ReadWord(&original[ParadoxOffset::HeaderSize]);
  ASSERT_EQ(emptied.size(), static_cast<size_t>(headerSize));
  for (int offset : {ParadoxOffset::NumRecords, ParadoxOffset::NumRecords + 2, ParadoxOffset::UsedBlocks, ParadoxOffset::FileBlocks,
                     ParadoxOffset::FirstBlock, ParadoxOffset::LastBlock, ParadoxOffset::MaxBlocks, ParadoxOffset::FirstFreeBlock})
    EXPECT_EQ(ReadWord(&emptied[offset]), 0) << "header word at " << offset;
  std::set<size_t> zeroed;
  for (size_t o : {0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x3A, 0x3B, 0x4D, 0x4E}) zeroed.insert(o);
  for (size_t o = 0; o < emptied.size(); ++o) {
    if (!zeroed.count(o)) {
      ASSERT_EQ(Hex(emptied[o]), Hex(original[o])) << "header byte " << o << " changed by emptying";
    }
  }
  {
    PxlibTable pxlib(path);
    EXPECT_EQ(pxlib.RecordCount(), 0);
  }

  table.Open();
  for (const ParadoxRow& row : originalRows) {
    table.Append();
    for (size_t i = 0; i < names.size(); ++i)
      if (row.Values()[i]) table.FieldByName(names[i]).SetAsString(*row.Values()[i]);
    table.Post();
  }
  table.Close();

  const std::vector<uint8_t> refilled = FileBytes(path);
  ASSERT_GE(refilled.size(), static_cast<size_t>(headerSize));
  const std::set<size_t> counters = CounterBytes();
  for (size_t o = 0; o < static_cast<size_t>(headerSize); ++o) {
    if (!counters.count(o)) {
      ASSERT_EQ(Hex(refilled[o]), Hex(original[o])) << "header byte " << o << " changed by refilling";
    }
  }

  PxlibTable pxlib(path);
  EXPECT_TRUE(pxlib.Errors().empty()) << pxlib.Errors().front();
  EXPECT_EQ(pxlib.RecordCount(), static_cast<int>(pxlibOriginal.size()));
  EXPECT_EQ(pxlib.Rows(), pxlibOriginal);
  const ParadoxReader again(path);
  ASSERT_EQ(again.ReadRows().size(), originalRows.size());
}

INSTANTIATE_TEST_SUITE_P(UnkeyedSamples, SampleRoundTrip, ::testing::ValuesIn(kUnkeyedSamples),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace

}  // namespace eleve
