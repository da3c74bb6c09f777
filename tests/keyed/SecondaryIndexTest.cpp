// Secondary indexes as the BDE lays them out: the record file (.Xnn, .XGn) is
// a keyed data file whose records hold the indexed fields, the table's key
// fields and the number of the table's data block holding that record; the
// .Ynn/.YGn beside it is a primary index over those records.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "KeyedSamples.h"
#include "paradox/internal/ParadoxIndex.h"
#include "paradox/internal/ParadoxIndexTableFile.h"

namespace eleve {

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The .Ynn/.YGn beside a .Xnn/.XGn, in the letter case it has.
std::string YFileOf(const std::string& xPath) {
  std::filesystem::path p(xPath);
  std::string ext = p.extension().string();
  ext[1] = ext[1] == 'X' ? 'Y' : 'y';
  p.replace_extension(ext);
  return p.string();
}

uint16_t ShortValue(const std::string& stored) {
  return static_cast<uint16_t>(((static_cast<uint8_t>(stored[0]) << 8) | static_cast<uint8_t>(stored[1])) ^ 0x8000);
}

TEST(SecondaryIndexRead, EveryRecordPointsToTheDataBlockHoldingItsRecord) {
  SKIP_WITHOUT_SAMPLES();
  int records = 0;
  for (const auto& sample : SecondaryIndexSampleFiles()) {
    SCOPED_TRACE(sample);
    TempDir dir;
    const std::string xPath = CopyFamily(sample, dir);
    const auto x = ParadoxIndexTableFile::Load(xPath);
    const auto table = ParadoxIndexTableFile::Load(SiblingOf(xPath, ".db"));
    ASSERT_GE(x.header.fields.size(), 2u);
    EXPECT_EQ(x.header.fields.back().type, ParadoxType::Short);  // the block number, a short field
    EXPECT_EQ(x.header.primaryKeyFields, x.header.fields.size() - 1);
    EXPECT_EQ(x.header.SortOrderCode(), table.header.SortOrderCode());

    for (const auto& block : x.blocks) {
      for (const auto& record : block.records) {
        ++records;
        const size_t last = x.header.fields.size() - 1;
        const uint16_t dataBlock = ShortValue(record.substr(FieldOffset(x, last), 2));
        const auto held = std::find_if(table.blocks.begin(), table.blocks.end(),
                                       [&](const ParadoxIndexDataBlock& b) { return b.number == dataBlock; });
        ASSERT_NE(held, table.blocks.end()) << "block " << dataBlock;
        const bool found = std::any_of(held->records.begin(), held->records.end(), [&](const std::string& row) {
          for (size_t f = 0; f < last; ++f) {
            const int t = FieldIndex(table, x.header.fields[f].name);
            if (t < 0) return false;
            if (row.substr(FieldOffset(table, t), table.header.fields[t].size) !=
                record.substr(FieldOffset(x, f), x.header.fields[f].size))
              return false;
          }
          return true;
        });
        EXPECT_TRUE(found) << "a record of the index has no match in data block " << dataBlock;
      }
    }
  }
  EXPECT_GE(records, 390);
}

TEST(SecondaryIndexRead, TheYFileIndexesTheRecordFileAsAPrimaryIndexDoes) {
  SKIP_WITHOUT_SAMPLES();
  for (const auto& sample : SecondaryIndexSampleFiles()) {
    SCOPED_TRACE(sample);
    TempDir dir;
    const std::string xPath = CopyFamily(sample, dir);
    const auto x = ParadoxIndexTableFile::Load(xPath);
    const std::string yBytes = ReadAll(YFileOf(xPath));
    const auto y = ParadoxPrimaryIndex::Parse(yBytes, sample);
    EXPECT_EQ(y.KeyLength(), x.KeyLength());

    const auto entries = y.DataBlockEntries();
    if (x.header.numRecords == 0) {
      EXPECT_TRUE(entries.empty());
      continue;
    }
    ASSERT_EQ(entries.size(), x.blocks.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].block, x.blocks[i].number);
      EXPECT_EQ(entries[i].count, x.blocks[i].records.size());
      EXPECT_EQ(entries[i].key, x.KeyOf(x.blocks[i].records.front()));
    }
    // Rebuilt the way a .PX is, it is the same but for the byte tying it to
    // its record file, whose rule we have not learnt for these files.
    std::string rebuilt = BuildParadoxPrimaryIndex(y.header, x.IndexedBlocks(), x.header.ChangeCount(), x.header.SortOrderCode());
    ASSERT_EQ(rebuilt.size(), yBytes.size());
    rebuilt[0x2C] = yBytes[0x2C];
    const size_t used = y.headerSize + 6 + entries.size() * y.recordSize;
    EXPECT_EQ(rebuilt.substr(0, used), yBytes.substr(0, used));
  }
}

}  // namespace

}  // namespace eleve
