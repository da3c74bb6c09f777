// How the BDE lays out the two files of a secondary index, stated as rules and
// checked over every sample that has one: the record file (.Xnn, .XGn) and the
// index over it (.Ynn, .YGn), their file types, fields, counters and the bytes
// that tie them to the table, its primary index and each other.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

#include "KeyedSamples.h"
#include "paradox/internal/ParadoxIndex.h"
#include "paradox/internal/ParadoxIndexTableFile.h"

namespace eleve {

namespace {

namespace fs = std::filesystem;

uint8_t Byte(const std::string& b, size_t at) { return static_cast<uint8_t>(b.at(at)); }
uint16_t Word(const std::string& b, size_t at) { return static_cast<uint16_t>(Byte(b, at) | (Byte(b, at + 1) << 8)); }
uint32_t Long(const std::string& b, size_t at) { return Word(b, at) | (static_cast<uint32_t>(Word(b, at + 2)) << 16); }

// A short field's stored bytes: high byte first, sign bit flipped.
std::string StoredShort(uint16_t value) {
  const uint16_t stored = value ^ 0x8000;
  return {static_cast<char>(stored >> 8), static_cast<char>(stored & 0xFF)};
}

// Adding to a change count steps over zero: after 0xFF comes 0x01.
uint8_t CountAfter(uint8_t count, int steps) {
  for (int i = 0; i < steps; ++i) count = count == 0xFF ? 1 : static_cast<uint8_t>(count + 1);
  return count;
}

// The byte 0x2C of a .Ynn/.YGn: its record file's change count (byte 0x2D),
// as is under the ascii sort order, else advanced by the sort order code plus two.
uint8_t RecordFileTie(uint8_t recordFileChangeCount, uint8_t sortOrderCode) {
  return sortOrderCode == 0 ? recordFileChangeCount : CountAfter(recordFileChangeCount, sortOrderCode + 2);
}

// One sample's secondary index with its table, copied into a temporary folder.
struct SecondarySample {
  std::string name;  // the record file's path among the samples
  bool composite = false;
  bool keyed = false;
  std::string db, px, x, y;  // whole files as bytes (px empty for an unkeyed table)
  ParadoxIndexTableFile table, records;
};

SecondarySample LoadSample(const std::string& relative, const TempDir& dir) {
  SecondarySample s;
  s.name = relative;
  const std::string xPath = CopyFamily(relative, dir);
  std::string ext = fs::path(xPath).extension().string();
  s.composite = AsciiLower(ext[2]) == 'g';
  ext[1] = ext[1] == 'X' ? 'Y' : 'y';
  const std::string yPath = fs::path(xPath).replace_extension(ext).string();
  const std::string dbPath = SiblingOf(xPath, ".db");
  const std::string pxPath = SiblingOf(xPath, ".px");
  s.keyed = !pxPath.empty();
  s.db = FileText(dbPath);
  s.px = s.keyed ? FileText(pxPath) : "";
  s.x = FileText(xPath);
  s.y = FileText(yPath);
  s.table = ParadoxIndexTableFile::Load(dbPath);
  s.records = ParadoxIndexTableFile::Load(xPath);
  return s;
}

// Runs check on every sample with a secondary index (only those of keyed
// tables when keyedOnly); returns how many it ran on.
template <typename Check>
int ForEachSample(bool keyedOnly, Check check) {
  int ran = 0;
  for (const auto& relative : SecondaryIndexSampleFiles()) {
    SCOPED_TRACE(relative);
    TempDir dir;
    const SecondarySample s = LoadSample(relative, dir);
    if (keyedOnly && !s.keyed) continue;
    EXPECT_GE(s.x.size(), 0x78u);
    EXPECT_GE(s.y.size(), 0x58u);
    if (s.x.size() < 0x78 || s.y.size() < 0x58) continue;
    check(s);
    ++ran;
  }
  return ran;
}

TEST(SecondaryIndexLayout, FileTypesTellTheIndexKindAndWhetherTheTableIsKeyed) {
  SKIP_WITHOUT_SAMPLES();
  struct Kind {
    bool composite;
    bool keyed;
    uint8_t recordFileType;  // byte 0x04 of the .Xnn/.XGn
    uint8_t indexFileType;   // byte 0x04 of the .Ynn/.YGn
    int seen = 0;
  };
  Kind kinds[] = {{false, true, 5, 4}, {true, true, 8, 7}, {false, false, 3, 4}, {true, false, 6, 7}};
  ForEachSample(false, [&](const SecondarySample& s) {
    for (auto& kind : kinds) {
      if (kind.composite != s.composite || kind.keyed != s.keyed) continue;
      ++kind.seen;
      EXPECT_EQ(Byte(s.x, 0x04), kind.recordFileType);
      EXPECT_EQ(Byte(s.y, 0x04), kind.indexFileType);
    }
  });
  for (const auto& kind : kinds)
    EXPECT_GT(kind.seen, 0) << "no sample of kind composite=" << kind.composite << " keyed=" << kind.keyed;
}

TEST(SecondaryIndexLayout, RecordFileFieldsAreTheIndexedFieldsTheTableKeyAndTheBlockNumber) {
  SKIP_WITHOUT_SAMPLES();
  const int ran = ForEachSample(true, [](const SecondarySample& s) {
    const auto& x = s.records;
    const auto& t = s.table;
    ASSERT_GE(x.header.fields.size(), t.header.primaryKeyFields + 2u);
    const size_t indexed = x.header.fields.size() - 1 - t.header.primaryKeyFields;
    if (!s.composite) {
      EXPECT_EQ(indexed, 1u);
    }
    EXPECT_EQ(x.header.primaryKeyFields, x.header.fields.size() - 1);

    for (size_t f = 0; f < indexed; ++f) {
      const int at = FieldIndex(t, x.header.fields[f].name);
      ASSERT_GE(at, 0) << x.header.fields[f].name;
      EXPECT_EQ(x.header.fields[f].type, t.header.fields[at].type);
      EXPECT_EQ(x.header.fields[f].size, t.header.fields[at].size);
      // Byte 0x15: the table's number (from 1) of the first indexed field,
      // also the digits of a single-field index's extension.
      if (f == 0) {
        EXPECT_EQ(Byte(s.x, 0x15), at + 1);
        if (!s.composite) {
          EXPECT_EQ(std::stoi(fs::path(s.name).extension().string().substr(2)), at + 1);
        }
      }
    }
    for (size_t k = 0; k < t.header.primaryKeyFields; ++k) {
      EXPECT_EQ(AsciiLowered(x.header.fields[indexed + k].name), AsciiLowered(t.header.fields[k].name));
      EXPECT_EQ(x.header.fields[indexed + k].type, t.header.fields[k].type);
      EXPECT_EQ(x.header.fields[indexed + k].size, t.header.fields[k].size);
    }
    EXPECT_EQ(x.header.fields.back().name, "Blk Num");
    EXPECT_EQ(x.header.fields.back().type, ParadoxType::Short);
    EXPECT_EQ(x.header.fields.back().size, 2);

    // After the field names, one word per field: for an indexed field its
    // number in the table (from 1; the top bit marks a descending field), for
    // the others their own number in the record file.
    const size_t words = s.x.find(std::string("Blk Num\0", 8));
    ASSERT_NE(words, std::string::npos);
    for (size_t f = 0; f < x.header.fields.size(); ++f) {
      const uint16_t word = Word(s.x, words + 8 + 2 * f);
      const int expected = f < indexed ? FieldIndex(t, x.header.fields[f].name) + 1 : static_cast<int>(f) + 1;
      EXPECT_EQ(word & 0x7FFF, expected) << "field " << f;
    }

    EXPECT_EQ(x.header.SortOrderCode(), t.header.SortOrderCode());
    EXPECT_EQ(x.header.blockSize / 1024, t.header.blockSize / 1024);
    EXPECT_EQ(x.header.version, t.header.version);
  });
  EXPECT_GT(ran, 0);
}

TEST(SecondaryIndexLayout, RecordFileHoldsEachTableRecordOnceInRawKeyOrderWithItsDataBlock) {
  SKIP_WITHOUT_SAMPLES();
  const int ran = ForEachSample(true, [](const SecondarySample& s) {
    const auto& x = s.records;
    const auto& t = s.table;
    EXPECT_EQ(x.header.numRecords, t.header.numRecords);

    // What the record file must hold, made from the table alone.
    std::vector<std::string> expected;
    for (const auto& block : t.blocks) {
      for (const auto& row : block.records) {
        std::string record;
        for (size_t f = 0; f + 1 < x.header.fields.size(); ++f) {
          const int at = FieldIndex(t, x.header.fields[f].name);
          ASSERT_GE(at, 0);
          record += row.substr(FieldOffset(t, at), t.header.fields[at].size);
        }
        expected.push_back(record + StoredShort(block.number));
      }
    }
    std::sort(expected.begin(), expected.end());

    std::vector<std::string> stored;
    for (const auto& block : x.blocks) stored.insert(stored.end(), block.records.begin(), block.records.end());
    EXPECT_EQ(stored, expected);
    for (size_t i = 1; i < stored.size(); ++i)
      EXPECT_LT(x.KeyOf(stored[i - 1]), x.KeyOf(stored[i])) << "record " << i;
  });
  EXPECT_GT(ran, 0);
}

TEST(SecondaryIndexLayout, RecordFileCountersFollowItsBlockChain) {
  SKIP_WITHOUT_SAMPLES();
  const int ran = ForEachSample(true, [](const SecondarySample& s) {
    const auto& x = s.records;
    uint32_t records = 0;
    uint16_t highest = 0;
    for (const auto& block : x.blocks) {
      records += block.records.size();
      highest = std::max(highest, block.number);
    }
    const uint16_t blocks = static_cast<uint16_t>(x.blocks.size());
    EXPECT_EQ(Long(s.x, 0x06), records);
    EXPECT_EQ(Word(s.x, 0x0A), blocks);
    EXPECT_EQ(Word(s.x, 0x0C), blocks);
    EXPECT_EQ(Word(s.x, 0x3A), blocks);
    EXPECT_EQ(Word(s.x, 0x0E), blocks ? x.blocks.front().number : 0);
    EXPECT_EQ(Word(s.x, 0x10), highest);
    // Whole blocks after the header, as in the data files of these versions.
    EXPECT_EQ(s.x.size(), x.header.headerSize + static_cast<size_t>(Word(s.x, 0x0C)) * x.header.blockSize);
  });
  EXPECT_GT(ran, 0);
}

TEST(SecondaryIndexLayout, EmptyKeyedTablesIndexFilesAreTheirHeadersAlone) {
  SKIP_WITHOUT_SAMPLES();
  int empty = 0;
  ForEachSample(true, [&](const SecondarySample& s) {
    if (s.table.header.numRecords != 0) return;
    ++empty;
    EXPECT_EQ(s.x.size(), Word(s.x, 0x02));
    EXPECT_EQ(s.y.size(), Word(s.y, 0x02));
    for (const auto* file : {&s.x, &s.y}) {
      EXPECT_EQ(Long(*file, 0x06), 0u);
      for (size_t at : {0x0A, 0x0C, 0x0E, 0x10, 0x3A}) EXPECT_EQ(Word(*file, at), 0) << "word at " << at;
    }
    EXPECT_EQ(Word(s.y, 0x1E), 1);  // the root stays block 1
    EXPECT_EQ(Byte(s.y, 0x20), 0);  // no level
  });
  EXPECT_GT(empty, 0);
}

TEST(SecondaryIndexLayout, TieBytesBindTheRecordFileToThePrimaryIndexAndTheIndexToTheRecordFile) {
  SKIP_WITHOUT_SAMPLES();
  const int ran = ForEachSample(true, [](const SecondarySample& s) {
    EXPECT_EQ(Byte(s.x, 0x2C), 0xFF);
    EXPECT_EQ(Byte(s.x, 0x2F), Byte(s.px, 0x2C));
    EXPECT_EQ(Byte(s.y, 0x2C), RecordFileTie(Byte(s.x, 0x2D), Byte(s.x, 0x29)));
    // The engine's tie of an index to the file it indexes follows the same rule.
    EXPECT_EQ(Byte(s.y, 0x2C), ParadoxIndexTableTie(Byte(s.x, 0x2D), Byte(s.x, 0x29)));
    for (size_t at : {0x2D, 0x2E, 0x2F}) EXPECT_EQ(Byte(s.y, at), 0) << "byte " << at;
  });
  EXPECT_GT(ran, 0);
}

TEST(SecondaryIndexLayout, IndexOverTheRecordFileIsBuiltLikeAPrimaryIndexWithItsOwnTie) {
  SKIP_WITHOUT_SAMPLES();
  const int ran = ForEachSample(true, [](const SecondarySample& s) {
    const auto& x = s.records;
    const auto y = ParadoxPrimaryIndex::Parse(s.y, s.name);
    EXPECT_EQ(y.recordSize, x.KeyLength() + 6);
    EXPECT_EQ(y.keyFieldCount, x.header.primaryKeyFields);
    EXPECT_EQ(y.sortOrderCode, x.header.SortOrderCode());
    EXPECT_EQ(y.version, x.header.version);
    EXPECT_EQ(y.blockSize / 1024, Byte(s.px, 0x05));  // the primary index's block size, not the data's

    std::string rebuilt = BuildParadoxPrimaryIndex(y.header, x.IndexedBlocks(), x.header.ChangeCount(), x.header.SortOrderCode());
    rebuilt[0x2C] = static_cast<char>(RecordFileTie(x.header.ChangeCount(), x.header.SortOrderCode()));
    ASSERT_EQ(rebuilt.size(), s.y.size());
    // Up to the end of the last block's entries; the rest of a block is free room.
    size_t used = y.headerSize;
    for (const auto& [number, block] : y.blocks)
      used = std::max(used, y.headerSize + (number - 1u) * y.blockSize + 6 + block.entries.size() * y.recordSize);
    const auto [differs, unused] = std::mismatch(rebuilt.begin(), rebuilt.begin() + used, s.y.begin());
    EXPECT_EQ(differs - rebuilt.begin(), static_cast<std::ptrdiff_t>(used)) << "first differing byte";
  });
  EXPECT_GT(ran, 0);
}

TEST(SecondaryIndexLayout, UnkeyedTablesRecordFilesHoldTupleFieldsAndNoRecords) {
  SKIP_WITHOUT_SAMPLES();
  int unkeyed = 0;
  ForEachSample(false, [&](const SecondarySample& s) {
    if (s.keyed) return;
    ++unkeyed;
    const auto& x = s.records;
    ASSERT_GE(x.header.fields.size(), 4u);
    const size_t n = x.header.fields.size();
    EXPECT_EQ(x.header.fields[n - 3].name, "Tup No");
    EXPECT_EQ(x.header.fields[n - 3].type, ParadoxType::Long);
    EXPECT_EQ(x.header.fields[n - 2].name, "Blk Num");
    EXPECT_EQ(x.header.fields[n - 1].name, "Tup Offset");
    EXPECT_EQ(x.header.primaryKeyFields, n - 1);
    // Records of the table are not copied into it, whatever the table holds.
    EXPECT_EQ(x.header.numRecords, 0u);
  });
  EXPECT_GT(unkeyed, 0);
}

}  // namespace

}  // namespace eleve
