// Keyed sample tables made by the BDE or by Paradox, emptied by our engine and
// refilled with their own records in a shuffled order: the data blocks and
// the primary index then hold the same records in the same order as the
// originals, for our reader and for pxlib, and pxlib takes our index as the
// table's. Also what the engine refuses among them, and duplicate keys.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>

#include "common/DataError.h"
#include "KeyedSamples.h"
#include "paradox/ParadoxFormat.h"
#include "paradox/internal/ParadoxIndex.h"
#include "paradox/internal/ParadoxIndexTableFile.h"
#include "paradox/ParadoxReader.h"
#include "paradox/ParadoxTable.h"
#include "PxlibTable.h"
#include "common/RegionalSettings.h"

namespace eleve {

namespace {

// The keyed samples whose key order we keep, no secondary index, no blob
// column: single keys of alpha, long, number and autoincrement fields under
// the ascii, "china" and ANSII850 sort orders, one index of two levels.
const char* const kWritableKeyed[] = {
    "geog/County.DB", "geog/tblAC.DB", "geog/tblsttes.DB", "areas/ZIPCODES.DB", "db/AREACODE.DB",
    "db/GENERAL.DB",  "db/ORDERS.DB",  "fields/long.db",   "joins/A.db",        "joins/B.db",
};

std::string TestName(const ::testing::TestParamInfo<const char*>& info) {
  std::string name = info.param;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// Header bytes a refill may change: record and block counters, the next
// autoincrement value, the update time.
bool IsDataCounter(size_t offset) {
  return (offset >= 0x06 && offset < 0x12) || offset == 0x3A || offset == 0x3B || (offset >= 0x49 && offset < 0x4F) ||
         (offset >= 0x60 && offset < 0x64);
}

// Index header bytes that follow the blocks: counters, root, levels.
bool IsIndexCounter(size_t offset) {
  return (offset >= 0x06 && offset < 0x12) || offset == 0x1E || offset == 0x1F || offset == 0x20 || offset == 0x3A ||
         offset == 0x3B;
}

void ExpectIndexMatchesData(const std::string& db) {
  const auto table = ParadoxIndexTableFile::Load(db);
  const auto index = ParadoxPrimaryIndex::Load(SiblingOf(db, ".px"));
  const auto entries = index.DataBlockEntries();
  const auto blocks = table.IndexedBlocks();
  ASSERT_EQ(entries.size(), blocks.size());
  uint32_t records = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].block, blocks[i].number) << "entry " << i;
    EXPECT_EQ(entries[i].count, blocks[i].recordCount) << "entry " << i;
    EXPECT_EQ(entries[i].key, blocks[i].firstKey) << "entry " << i;
    records += entries[i].count;
  }
  EXPECT_EQ(records, table.header.numRecords);
  EXPECT_EQ(index.tableChangeTie, ParadoxIndexTableTie(table.header.ChangeCount(), table.header.SortOrderCode()));
}

// pxlib's values with numbers cut to the 15 significant digits a value
// keeps on its way through text: the records are refilled from the text our
// reader gives, so a computed number such as 134.85000000000002 comes back as
// the 134.85 it shows.
std::vector<PxlibRow> AsShown(std::vector<PxlibRow> rows) {
  for (auto& row : rows) {
    for (auto& value : row) {
      if (!value || value->find_first_of(".eE") == std::string::npos) continue;
      char* end = nullptr;
      const double number = std::strtod(value->c_str(), &end);
      if (end == value->c_str() + value->size()) {
        char text[32];
        std::snprintf(text, sizeof text, "%.15g", number);
        *value = text;
      }
    }
  }
  return rows;
}

class KeyedRefill : public ::testing::TestWithParam<const char*> {};

TEST_P(KeyedRefill, EmptiedAndRefilledInShuffledOrderHoldsTheOriginalsInKeyOrder) {
  SKIP_WITHOUT_SAMPLES();
  TempDir dir;
  const std::string db = CopyFamily(GetParam(), dir);
  const std::string px = SiblingOf(db, ".px");
  const std::string val = SiblingOf(db, ".val");
  const std::string originalDb = FileText(db);
  const std::string originalPx = FileText(px);
  const std::string originalVal = val.empty() ? "" : FileText(val);
  const auto originalIndex = ParadoxPrimaryIndex::Parse(originalPx, px);
  const ParadoxReader reader(db);
  const std::vector<ParadoxRow> originalRows = reader.ReadRows();
  const std::vector<std::string> names = reader.FieldNames();
  std::vector<PxlibRow> pxlibOriginal;
  {
    PxlibTable pxlib(db);
    pxlibOriginal = pxlib.Rows();
  }
  ASSERT_FALSE(originalRows.empty());

  ParadoxTable table;
  table.SetRegionalSettings(RegionalSettings('.', "yyyy-MM-dd"));
  table.SetTableName(db);
  table.EmptyTable();

  // Emptied: the data file's header alone, and the index's header alone.
  EXPECT_EQ(std::filesystem::file_size(db), static_cast<uintmax_t>(reader.Header().headerSize));
  const std::string emptiedPx = FileText(px);
  EXPECT_EQ(emptiedPx.size(), originalIndex.headerSize);
  const auto emptiedIndex = ParadoxPrimaryIndex::Parse(emptiedPx, px);
  EXPECT_EQ(emptiedIndex.numRecords, 0u);
  EXPECT_EQ(emptiedIndex.levels, 0);
  EXPECT_EQ(emptiedIndex.rootBlock, 1);
  EXPECT_EQ(PxlibTable(db).RecordCount(), 0);

  table.Open();
  PostInShuffledOrder(table, names, originalRows, 20261217);
  table.Close();

  // The same records in the same order, as our reader and pxlib read them.
  const std::vector<ParadoxRow> refilledRows = ParadoxReader(db).ReadRows();
  ASSERT_EQ(refilledRows.size(), originalRows.size());
  for (size_t i = 0; i < refilledRows.size(); ++i)
    ASSERT_EQ(refilledRows[i].Values(), originalRows[i].Values()) << "record " << i;
  {
    PxlibTable pxlib(db);
    EXPECT_EQ(AsShown(pxlib.Rows()), AsShown(pxlibOriginal));
    EXPECT_TRUE(pxlib.Errors().empty()) << pxlib.Errors().front();
  }

  // Headers as they were but for the counters; the index in step with the data.
  const std::string refilledDb = FileText(db);
  for (size_t o = 0; o < static_cast<size_t>(reader.Header().headerSize); ++o) {
    if (!IsDataCounter(o)) {
      ASSERT_EQ(refilledDb[o], originalDb[o]) << "data header byte " << o;
    }
  }
  const std::string refilledPx = FileText(px);
  for (size_t o = 0; o < originalIndex.headerSize; ++o) {
    if (!IsIndexCounter(o)) {
      ASSERT_EQ(refilledPx[o], originalPx[o]) << "index header byte " << o;
    }
  }
  ExpectIndexMatchesData(db);
  const auto refilledIndex = ParadoxPrimaryIndex::Load(px);
  EXPECT_EQ(refilledIndex.levels, originalIndex.levels);
  EXPECT_EQ(ReadWord(reinterpret_cast<const uint8_t*>(refilledPx.data()) + 0x3A), refilledIndex.usedBlocks);
  // pxlib refuses every two-level index, the BDE's own too (see the index tests).
  EXPECT_EQ(PxlibAcceptsIndex(db, px), refilledIndex.levels == 1);

  // The validity file is left alone and keeps the table's change count.
  if (!val.empty()) {
    EXPECT_EQ(FileText(val), originalVal);
    EXPECT_EQ(static_cast<uint8_t>(originalVal[0]), static_cast<uint8_t>(refilledDb[0x2E]));
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, KeyedRefill, ::testing::ValuesIn(kWritableKeyed), TestName);

// Posting a key the table holds already fails as the BDE fails, and changes
// no byte of the table or its index; the record stays current and posts once
// its key is new.
struct DuplicateCase {
  const char* sample;
  int recordNumber;  // whose key is posted again
};

class DuplicateKey : public ::testing::TestWithParam<DuplicateCase> {};

TEST_P(DuplicateKey, IsAKeyViolationThatChangesNothing) {
  SKIP_WITHOUT_SAMPLES();
  TempDir dir;
  const std::string db = CopyFamily(GetParam().sample, dir);
  const std::string px = SiblingOf(db, ".px");
  const ParadoxReader reader(db);
  const auto rows = reader.ReadRows();
  const std::string keyName = reader.FieldNames().front();
  const ParadoxRow& existing = rows.at(static_cast<size_t>(GetParam().recordNumber));
  ASSERT_TRUE(existing.Values().front().has_value());

  ParadoxTable table;
  table.SetRegionalSettings(RegionalSettings('.', "yyyy-MM-dd"));
  table.SetTableName(db);
  table.Open();
  const std::string dbBefore = FileText(db);
  const std::string pxBefore = FileText(px);
  table.Append();
  table.FieldByName(keyName).SetAsString(*existing.Values().front());
  try {
    table.Post();
    FAIL() << "a key the table holds was posted again";
  } catch (const DataError& error) {
    EXPECT_STREQ(error.what(), "Key violation");
  }
  EXPECT_EQ(table.GetState(), ParadoxTable::State::Insert);
  EXPECT_EQ(FileText(db), dbBefore);
  EXPECT_EQ(FileText(px), pxBefore);

  // A key after the last one is new in every one of these tables ("~" sorts
  // after the digits and letters their text keys hold).
  const std::string last = *rows.back().Values().front();
  const bool numeric = reader.Header().fields.front().type != ParadoxType::Alpha;
  table.FieldByName(keyName).SetAsString(numeric ? std::to_string(std::stoll(last) + 1) : std::string("~"));
  table.Post();
  table.Close();
  EXPECT_EQ(ParadoxReader(db).RecordCount(), static_cast<int>(rows.size()) + 1);
  ExpectIndexMatchesData(db);
}

INSTANTIATE_TEST_SUITE_P(Samples, DuplicateKey,
                         ::testing::Values(DuplicateCase{"geog/tblAC.DB", 0}, DuplicateCase{"geog/tblAC.DB", 219},
                                           DuplicateCase{"db/ORDERS.DB", 100}, DuplicateCase{"geog/County.DB", 1500},
                                           DuplicateCase{"joins/A.db", 1}, DuplicateCase{"areas/ZIPCODES.DB", 30000},
                                           DuplicateCase{"fields/memo.db", 1}, DuplicateCase{"fields/graphic.db", 2}),
                         [](const auto& info) {
                           std::string name = info.param.sample;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name + "_" + std::to_string(info.param.recordNumber);
                         });

// The keyed samples whose text key is under another sort order than ascii
// (HERCULES: one text field; SERVER: two), emptied: keys of digits and blanks
// post in key order, for our reader, for pxlib and in the index; a key
// holding a letter fails at Post before a byte of the family changes, and
// the record stays current.
class ByteOrderTextKey : public ::testing::TestWithParam<const char*> {};

TEST_P(ByteOrderTextKey, TakesDigitsAndBlanksAndRefusesLettersBeforeWriting) {
  SKIP_WITHOUT_SAMPLES();
  TempDir dir;
  const std::string db = CopyFamily(GetParam(), dir);
  const std::string px = SiblingOf(db, ".px");
  const ParadoxReader reader(db);
  const int keyFields = reader.Header().primaryKeyFields;
  const std::vector<std::string> names = reader.FieldNames();

  ParadoxTable table;
  table.SetTableName(db);
  table.EmptyTable();
  table.Open();
  ASSERT_EQ(table.LimitedKeyColumnCount(), keyFields);
  // The value goes into the last key field; any field before it (SERVER's
  // one-character first field) holds the digit 1.
  const size_t last = static_cast<size_t>(keyFields) - 1;
  const auto post = [&](const std::string& value) {
    table.Append();
    for (size_t f = 0; f < last; ++f) table.FieldByName(names[f]).SetAsString("1");
    table.FieldByName(names[last]).SetAsString(value);
    table.Post();
  };
  const std::vector<std::string> values = {"20", "3", "1 5", "100", "1", "10", " 2", "0007"};
  for (const auto& value : values) post(value);

  const std::string dbBefore = FileText(db);
  const std::string pxBefore = FileText(px);
  for (const std::string letters : {"1A", "NEW_CUST", "1-2", "\xD8\xA8"}) {
    SCOPED_TRACE(letters);
    EXPECT_FALSE(table.KeepsKeyOrder(names[last], letters));
    EXPECT_THROW(post(letters), DataError);
    EXPECT_EQ(table.GetState(), ParadoxTable::State::Insert);
    EXPECT_EQ(FileText(db), dbBefore);
    EXPECT_EQ(FileText(px), pxBefore);
  }
  table.Close();

  // In byte order, which the sort order shares for these characters; the
  // readers agree and the index matches the blocks.
  std::vector<std::string> expected = values;
  std::sort(expected.begin(), expected.end());
  const auto rows = ParadoxReader(db).ReadRows();
  ASSERT_EQ(rows.size(), expected.size());
  PxlibTable pxlib(db);
  const auto pxlibRows = pxlib.Rows();
  ASSERT_EQ(pxlibRows.size(), expected.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].Values()[last].value_or(""), expected[i]) << "record " << i;
    EXPECT_EQ(pxlibRows[i][last].value_or(""), expected[i]) << "record " << i;
  }
  ExpectIndexMatchesData(db);
  EXPECT_TRUE(PxlibAcceptsIndex(db, px));
}

INSTANTIATE_TEST_SUITE_P(Samples, ByteOrderTextKey, ::testing::Values("db/HERCULES.DB", "db/SERVER.DB"), TestName);

// Keyed tables the engine cannot keep right are refused before anything in
// their family is touched.
struct RefusedCase {
  const char* name;
  const char* sample;
  bool emptyingRefused;  // false: only Open, which reads the records, finds the fault
  void (*damage)(const std::string& db, const TempDir& dir);
};

void NoDamage(const std::string&, const TempDir&) {}

void PatchFile(const std::string& path, size_t offset, const std::string& bytes) {
  std::string content = FileText(path);
  content.replace(offset, bytes.size(), bytes);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// Two records of the first block trade places.
void SwapTwoRecords(const std::string& db, const TempDir&) {
  const auto table = ParadoxIndexTableFile::Load(db);
  const size_t at = table.header.headerSize + 6;
  std::string content = FileText(db);
  const std::string first = content.substr(at, table.header.recordSize);
  const std::string second = content.substr(at + table.header.recordSize, table.header.recordSize);
  PatchFile(db, at, second + first);
}

void IndexOfAnotherTable(const std::string& db, const TempDir& dir) {
  std::filesystem::copy_file(std::filesystem::path(SamplesDir()) / "db/ORDERS.PX", SiblingOf(db, ".px"),
                             std::filesystem::copy_options::overwrite_existing);
  (void)dir;
}

void IndexOfThreeLevels(const std::string& db, const TempDir&) { PatchFile(SiblingOf(db, ".px"), 0x20, "\x03"); }

void SecondaryIndexBeside(const std::string& db, const TempDir& dir) {
  std::filesystem::copy_file(std::filesystem::path(SamplesDir()) / "joins/C.X02", dir.File("TBLAC.X02"));
  (void)db;
}

class RefusedKeyed : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedKeyed, IsRefusedWithNothingChanged) {
  SKIP_WITHOUT_SAMPLES();
  const RefusedCase& c = GetParam();
  TempDir dir;
  const std::string db = CopyFamily(c.sample, dir);
  c.damage(db, dir);
  std::map<std::string, std::string> before;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    before[entry.path().string()] = FileText(entry.path().string());

  ParadoxTable table;
  table.SetTableName(db);
  if (c.emptyingRefused) {
    EXPECT_THROW(table.EmptyTable(), DataError);
  }
  EXPECT_THROW(table.Open(), DataError);
  EXPECT_EQ(table.GetState(), ParadoxTable::State::Inactive);
  for (const auto& [file, bytes] : before) EXPECT_EQ(FileText(file), bytes) << file << " changed";
}

INSTANTIATE_TEST_SUITE_P(
    NotKeptInOrder, RefusedKeyed,
    ::testing::Values(RefusedCase{"TextKeyHoldingLettersUnderAnsi850", "db/HERCULES.DB", false, NoDamage},
                      RefusedCase{"TwoTextKeysHoldingLettersUnderAnsi850", "db/SERVER.DB", false, NoDamage},
                      RefusedCase{"CompositeSecondaryIndex", "db/AREACODES.DB", true, NoDamage},
                      RefusedCase{"SecondaryIndexOnKeyedTable", "db/CUSTOMER.DB", true, NoDamage},
                      RefusedCase{"SecondaryIndexCopiedBeside", "geog/tblAC.DB", true, SecondaryIndexBeside},
                      RefusedCase{"IndexOfAnotherTable", "geog/tblAC.DB", true, IndexOfAnotherTable},
                      RefusedCase{"IndexOfThreeLevels", "areas/ZIPCODES.DB", false, IndexOfThreeLevels},
                      RefusedCase{"RecordsOutOfKeyOrder", "db/ORDERS.DB", false, SwapTwoRecords},
                      RefusedCase{"Paradox30Keyed", "mtdemo/STORE.DB", true, NoDamage}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace eleve
