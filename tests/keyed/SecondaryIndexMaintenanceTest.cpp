// Secondary indexes of keyed tables kept by the engine: emptied as the BDE
// leaves an emptied table's, refilled with the samples' own records in a
// shuffled order, grown over many data blocks with splits, put right after a
// Post cut short, and refused, with nothing changed, where we cannot keep them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "common/DataError.h"
#include "KeyedSamples.h"
#include "paradox/internal/ParadoxIndex.h"
#include "paradox/internal/ParadoxIndexTableFile.h"
#include "paradox/ParadoxReader.h"
#include "paradox/internal/ParadoxSecondaryIndex.h"
#include "paradox/internal/TableReplacement.h"
#include "paradox/ParadoxTable.h"
#include "PxlibTable.h"
#include "common/RegionalSettings.h"

namespace eleve {

namespace {

namespace fs = std::filesystem;

uint16_t Word(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The record files (.Xnn, .XGn) beside a table.
std::vector<std::string> RecordFilesBeside(const std::string& db) {
  std::vector<std::string> out;
  const std::string stem = AsciiLowered(fs::path(db).stem().string());
  for (const auto& entry : fs::directory_iterator(fs::path(db).parent_path())) {
    const std::string ext = AsciiLowered(entry.path().extension().string());
    if (AsciiLowered(entry.path().stem().string()) == stem && ext.size() == 4 && ext[1] == 'x') out.push_back(entry.path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string IndexFileOf(const std::string& recordFile) {
  fs::path p(recordFile);
  std::string ext = p.extension().string();
  ext[1] = ext[1] == 'X' ? 'Y' : 'y';
  return p.replace_extension(ext).string();
}

std::string StoredShort(uint16_t value) {
  const uint16_t stored = value ^ 0x8000;
  return {static_cast<char>(stored >> 8), static_cast<char>(stored & 0xFF)};
}

// Every secondary index of the table holds, in key order, exactly one record
// per table record with the number of the data block that really holds it;
// its counters follow its chain; the index beside it points at its blocks and
// carries the tie bytes the BDE checks.
void ExpectSecondaryIndexesInStep(const std::string& db) {
  const auto table = ParadoxIndexTableFile::Load(db);
  const std::string px = FileText(SiblingOf(db, ".px"));
  const auto files = RecordFilesBeside(db);
  ASSERT_FALSE(files.empty());
  for (const auto& xPath : files) {
    SCOPED_TRACE(xPath);
    const auto x = ParadoxIndexTableFile::Load(xPath);
    std::vector<std::string> expected;
    for (const auto& block : table.blocks) {
      for (const auto& row : block.records) {
        std::string record;
        for (size_t f = 0; f + 1 < x.header.fields.size(); ++f) {
          const int at = FieldIndex(table, x.header.fields[f].name);
          ASSERT_GE(at, 0);
          record += row.substr(FieldOffset(table, static_cast<size_t>(at)), table.header.fields[static_cast<size_t>(at)].size);
        }
        expected.push_back(record + StoredShort(block.number));
      }
    }
    std::sort(expected.begin(), expected.end());  // the keys here compare as raw bytes
    std::vector<std::string> stored;
    for (const auto& block : x.blocks) stored.insert(stored.end(), block.records.begin(), block.records.end());
    ASSERT_EQ(stored.size(), expected.size());
    for (size_t i = 0; i < stored.size(); ++i) ASSERT_EQ(stored[i], expected[i]) << "record " << i;
    EXPECT_EQ(x.header.numRecords, stored.size());

    const std::string xBytes = FileText(xPath);
    EXPECT_EQ(Word(xBytes, 0x0A), x.blocks.size());
    EXPECT_EQ(Word(xBytes, 0x0C), x.blocks.size());
    EXPECT_EQ(Word(xBytes, 0x3A), x.blocks.size());
    EXPECT_EQ(static_cast<uint8_t>(xBytes[0x2F]), static_cast<uint8_t>(px[0x2C]));
    EXPECT_EQ(xBytes.size(), x.header.headerSize + x.blocks.size() * static_cast<size_t>(x.header.blockSize));

    const auto y = ParadoxPrimaryIndex::Load(IndexFileOf(xPath));
    const auto entries = y.DataBlockEntries();
    const auto blocks = x.IndexedBlocks();
    ASSERT_EQ(entries.size(), blocks.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].block, blocks[i].number);
      EXPECT_EQ(entries[i].count, blocks[i].recordCount);
      EXPECT_EQ(entries[i].key, blocks[i].firstKey);
    }
    EXPECT_EQ(y.tableChangeTie, ParadoxSecondaryIndexTie(x.header.ChangeCount(), x.header.SortOrderCode()));

    // pxlib, reading the record file and the table on its own, finds the
    // table's values in it, each with the block number our reader found.
    PxlibTable pxlibRecords(xPath);
    PxlibTable pxlibTable(db);
    std::vector<PxlibRow> fromRecords = pxlibRecords.Rows();
    const std::vector<PxlibRow> fromTable = pxlibTable.Rows();
    EXPECT_TRUE(pxlibRecords.Errors().empty());
    ASSERT_EQ(fromRecords.size(), stored.size());
    for (size_t i = 0; i < stored.size(); ++i) {
      const auto high = static_cast<uint8_t>(stored[i][stored[i].size() - 2]);
      const auto low = static_cast<uint8_t>(stored[i].back());
      const int number = ((high << 8) | low) ^ 0x8000;
      EXPECT_EQ(fromRecords[i].back(), std::to_string(number)) << "record " << i;
      fromRecords[i].pop_back();
    }
    std::vector<PxlibRow> projected;
    for (const auto& row : fromTable) {
      PxlibRow values;
      for (size_t f = 0; f + 1 < x.header.fields.size(); ++f) {
        const auto& fields = pxlibTable.Fields();
        const auto at = std::find_if(fields.begin(), fields.end(), [&](const PxlibField& field) {
          return AsciiLowered(field.name) == AsciiLowered(x.header.fields[f].name);
        });
        ASSERT_NE(at, fields.end());
        values.push_back(row[static_cast<size_t>(at - fields.begin())]);
      }
      projected.push_back(values);
    }
    std::sort(projected.begin(), projected.end());
    std::sort(fromRecords.begin(), fromRecords.end());
    EXPECT_EQ(fromRecords, projected);
  }
}

// Header bytes that follow the records: counters, root and level count.
bool IsCounter(size_t offset) {
  return (offset >= 0x06 && offset < 0x12) || offset == 0x1E || offset == 0x1F || offset == 0x20 || offset == 0x3A ||
         offset == 0x3B || (offset >= 0x49 && offset < 0x4F);
}

void ExpectSameHeaderButCounters(const std::string& now, const std::string& before, size_t headerSize) {
  ASSERT_GE(now.size(), headerSize);
  for (size_t o = 0; o < headerSize; ++o)
    if (!IsCounter(o)) {
      ASSERT_EQ(now[o], before[o]) << "header byte " << o;
    }
}

// The keyed samples with secondary indexes we keep: numbered and composite,
// ascii and ANSII850 sort orders, with and without records.
const char* const kKeptSamples[] = {"joins/C.DB",        "joins/fk4.db",          "joins/fk1.db", "joins/fk2.db",
                                    "joins/fk3.db",      "joins/multiple.db",     "joins/to_multiple.db"};

std::string TestName(const ::testing::TestParamInfo<const char*>& info) {
  std::string name = info.param;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

class SecondaryRefill : public ::testing::TestWithParam<const char*> {};

TEST_P(SecondaryRefill, EmptiedAndRefilledInShuffledOrderHoldsTheOriginalIndexes) {
  SKIP_WITHOUT_SAMPLES();
  TempDir dir;
  const std::string db = CopyFamily(GetParam(), dir);
  const auto recordFiles = RecordFilesBeside(db);
  ASSERT_FALSE(recordFiles.empty());
  std::map<std::string, std::string> original;
  for (const auto& x : recordFiles) {
    original[x] = FileText(x);
    original[IndexFileOf(x)] = FileText(IndexFileOf(x));
  }
  const ParadoxReader reader(db);
  const auto rows = reader.ReadRows();
  const auto names = reader.FieldNames();

  ParadoxTable table;
  table.SetRegionalSettings(RegionalSettings('.', "yyyy-MM-dd"));
  table.SetTableName(db);
  table.EmptyTable();

  // Emptied: each file its header alone, every header byte but the counters as it was.
  for (const auto& [path, before] : original) {
    SCOPED_TRACE(path);
    const std::string now = FileText(path);
    EXPECT_EQ(now.size(), Word(before, 0x02));
    ExpectSameHeaderButCounters(now, before, Word(before, 0x02));
    EXPECT_EQ(Word(now, 0x06) + Word(now, 0x0A) + Word(now, 0x0C) + Word(now, 0x0E) + Word(now, 0x10), 0);
    EXPECT_EQ(now[0x20], 0);
    if (rows.empty()) {
      EXPECT_EQ(now, before);  // the BDE's own empty index, byte for byte
    }
  }
  ExpectSecondaryIndexesInStep(db);

  table.Open();
  PostInShuffledOrder(table, names, rows, 20261217);
  table.Close();

  ExpectSecondaryIndexesInStep(db);
  for (const auto& x : recordFiles) {
    SCOPED_TRACE(x);
    const auto refilled = ParadoxIndexTableFile::Load(x);
    TempDir originals;
    WriteFile(originals.File("original.x"), original[x]);
    const auto before = ParadoxIndexTableFile::Load(originals.File("original.x"));
    ASSERT_EQ(refilled.blocks.size(), before.blocks.size());
    for (size_t b = 0; b < before.blocks.size(); ++b) EXPECT_EQ(refilled.blocks[b].records, before.blocks[b].records);
    ExpectSameHeaderButCounters(FileText(x), original[x], refilled.header.headerSize);
    // The index over it: the BDE's bytes up to the end of its entries.
    const std::string y = FileText(IndexFileOf(x));
    const std::string& yBefore = original[IndexFileOf(x)];
    const auto parsed = ParadoxPrimaryIndex::Parse(yBefore, "original");
    size_t used = parsed.headerSize;
    for (const auto& [number, block] : parsed.blocks)
      used = std::max(used, parsed.headerSize + (number - 1u) * parsed.blockSize + 6 + block.entries.size() * parsed.recordSize);
    ASSERT_EQ(y.size(), yBefore.size());
    EXPECT_EQ(y.substr(0, used) == yBefore.substr(0, used), true) << "index bytes differ";
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, SecondaryRefill, ::testing::ValuesIn(kKeptSamples), TestName);

// Random records for a table of whole-number and short text fields: the
// key field a value none of the others has had, the rest drawn from a small
// range so that secondary keys repeat.
void PostRandomRecords(ParadoxTable& table, const ParadoxReader& layout, int count, std::mt19937& random,
                       const std::function<void(int)>& afterEach) {
  const std::vector<std::string> names = layout.FieldNames();
  std::vector<int> types;
  for (const auto& field : layout.Header().fields) types.push_back(static_cast<int>(field.type));
  std::vector<int> keys(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) keys[static_cast<size_t>(i)] = i * 3 + 1;
  std::shuffle(keys.begin(), keys.end(), random);
  std::uniform_int_distribution<int> small(-40, 40);
  std::uniform_int_distribution<int> letter(0, 5);
  for (int i = 0; i < count; ++i) {
    table.Append();
    for (size_t c = 0; c < names.size(); ++c) {
      if (c == 0) {
        table.FieldByName(names[c]).SetAsInteger(keys[static_cast<size_t>(i)]);
      } else if (types[c] == static_cast<int>(ParadoxType::Alpha)) {
        table.FieldByName(names[c]).SetAsString(std::string(1, static_cast<char>('a' + letter(random))));
      } else if (types[c] == static_cast<int>(ParadoxType::Long)) {
        table.FieldByName(names[c]).SetAsInteger(small(random));
      }
    }
    table.Post();
    afterEach(i);
  }
}

struct GrowthCase {
  const char* sample;
  int records;
  // Into a new family beside the table (a run's replacement), whose index
  // files are written at FlushBuffers and at the commit only; else in place,
  // with every index in step whenever a Post has returned.
  bool replacing;
};

class SecondaryGrowth : public ::testing::TestWithParam<GrowthCase> {};

TEST_P(SecondaryGrowth, EveryIndexRecordPointsAtTheBlockHoldingItsRecordThroughSplits) {
  SKIP_WITHOUT_SAMPLES();
  TempDir dir;
  const std::string db = CopyFamily(GetParam().sample, dir);
  const ParadoxReader reader(db);
  ParadoxTable table;
  table.SetTableName(db);
  std::string written = db;  // the table the Posts go into
  if (GetParam().replacing) {
    OpenNewFamily(table, db);
    written = NewFamilyPath(db);
  } else {
    table.EmptyTable();
    table.Open();
  }
  std::mt19937 random(4711);
  PostRandomRecords(table, reader, GetParam().records, random, [&](int i) {
    if (i % 211 != 0) return;
    if (GetParam().replacing) table.FlushBuffers();
    ExpectSecondaryIndexesInStep(written);
  });
  if (GetParam().replacing)
    table.CommitReplacement();
  else
    table.Close();

  ExpectSecondaryIndexesInStep(db);
  const auto data = ParadoxIndexTableFile::Load(db);
  EXPECT_GT(data.blocks.size(), 8u);  // many splits happened
  std::set<uint16_t> dataBlocks;
  for (const auto& block : data.blocks) dataBlocks.insert(block.number);
  for (const auto& x : RecordFilesBeside(db)) {
    const auto records = ParadoxIndexTableFile::Load(x);
    EXPECT_GT(records.blocks.size(), 1u) << x;
  }
  PxlibTable pxlib(db);
  EXPECT_EQ(pxlib.RecordCount(), GetParam().records);
  EXPECT_TRUE(pxlib.Errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Samples, SecondaryGrowth,
                         ::testing::Values(GrowthCase{"joins/C.DB", 2500, false}, GrowthCase{"joins/fk4.db", 2500, false},
                                           GrowthCase{"joins/C.DB", 2500, true}, GrowthCase{"joins/fk4.db", 2500, true}),
                         [](const auto& info) {
                           std::string name = info.param.sample;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name + (info.param.replacing ? "_replacing" : "_in_place");
                         });

// A run cut short by a failure commits what it posted; the new family's
// index files, held back until then, are built at that commit from the
// records the table holds.
TEST(SecondaryRepair, AReplacementCommittedAfterAFailureHasItsIndexesInStep) {
  SKIP_WITHOUT_SAMPLES();
  TempDir dir;
  const std::string db = CopyFamily("joins/C.DB", dir);
  const ParadoxReader reader(db);
  ParadoxTable table;
  OpenNewFamily(table, db);
  std::mt19937 random(5);
  PostRandomRecords(table, reader, 700, random, [](int) {});
  table.Append();  // a record under way when the failure came: dropped
  table.CommitReplacementAfterFailure();
  ExpectSecondaryIndexesInStep(db);
  EXPECT_EQ(ParadoxReader(db).RecordCount(), 700);
}

TEST(SecondaryRepair, AnIndexLeftBehindByAPostCutShortIsRewrittenAtOpen) {
  SKIP_WITHOUT_SAMPLES();
  TempDir dir;
  const std::string db = CopyFamily("joins/C.DB", dir);
  const ParadoxReader reader(db);
  std::mt19937 random(99);
  std::map<std::string, std::string> before;
  {
    ParadoxTable table;
    table.SetTableName(db);
    table.EmptyTable();
    table.Open();
    PostRandomRecords(table, reader, 400, random, [&](int i) {
      if (i != 398) return;
      for (const auto& x : RecordFilesBeside(db)) {
        before[x] = FileText(x);
        before[IndexFileOf(x)] = FileText(IndexFileOf(x));
      }
    });
    table.Close();
  }
  // The last Post's secondary index writes never happened.
  for (const auto& [path, bytes] : before) WriteFile(path, bytes);
  ParadoxTable table;
  table.SetTableName(db);
  table.Open();
  table.Close();
  ExpectSecondaryIndexesInStep(db);
}

// Cannot be kept: refused at EmptyTable and Open with no file changed.
struct RefusedCase {
  const char* name;
  const char* sample;
  std::function<void(const std::string& db)> damage;
};

void NoDamage(const std::string&) {}

void PatchFile(const std::string& path, size_t offset, const std::string& bytes) {
  std::string content = FileText(path);
  content.replace(offset, bytes.size(), bytes);
  WriteFile(path, content);
}

class RefusedSecondary : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedSecondary, IsRefusedWithNothingChanged) {
  SKIP_WITHOUT_SAMPLES();
  TempDir dir;
  const std::string db = CopyFamily(GetParam().sample, dir);
  GetParam().damage(db);
  std::map<std::string, std::string> before;
  for (const auto& entry : fs::directory_iterator(dir.Path())) before[entry.path().string()] = FileText(entry.path().string());

  ParadoxTable table;
  table.SetTableName(db);
  EXPECT_THROW(table.EmptyTable(), DataError);
  EXPECT_THROW(table.Open(), DataError);
  for (const auto& [file, bytes] : before) EXPECT_EQ(FileText(file), bytes) << file << " changed";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedSecondary,
    ::testing::Values(
        RefusedCase{"UnkeyedTableNumbered", "joins/case.db", NoDamage},
        RefusedCase{"UnkeyedTableComposite", "joins/indexed.db", NoDamage},
        RefusedCase{"TextUnderAnsi850", "db/CUSTOMER.DB", NoDamage},
        RefusedCase{"IndexFileMissing", "joins/C.DB", [](const std::string& db) { fs::remove(fs::path(db).replace_extension(".Y03")); }},
        RefusedCase{"RecordFileMissing", "joins/C.DB", [](const std::string& db) { fs::remove(fs::path(db).replace_extension(".X02")); }},
        RefusedCase{"IndexFileOutOfDate", "joins/C.DB",
                    [](const std::string& db) { PatchFile(fs::path(db).replace_extension(".Y02").string(), 0x2C, "\x01"); }},
        RefusedCase{"RecordFileOfAnotherPrimaryIndex", "joins/C.DB",
                    [](const std::string& db) { PatchFile(fs::path(db).replace_extension(".X03").string(), 0x2F, "\x01"); }},
        RefusedCase{"DescendingField", "joins/fk4.db",
                    [](const std::string& db) {
                      // The word of the first indexed field, after the field names.
                      const std::string x = fs::path(db).replace_extension(".XG0").string();
                      const size_t at = FileText(x).find(std::string("Blk Num\0", 8)) + 8;
                      PatchFile(x, at + 1, "\x80");
                    }},
        RefusedCase{"UnknownIndexKind", "joins/C.DB",
                    [](const std::string& db) {
                      fs::copy_file(fs::path(db).replace_extension(".X02"), fs::path(db).replace_extension(".XZ2"));
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace eleve
