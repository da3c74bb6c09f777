// Keyed tables of our own grown record by record in random key order: blocks
// split and the index follows after every Post, up to an index of two levels;
// keys of two fields; what a Post cut short in the middle of a block split
// leaves; validity files beside a keyed table.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "common/DataError.h"
#include "KeyedSamples.h"
#include "paradox/ParadoxCreate.h"
#include "paradox/ParadoxFormat.h"
#include "paradox/internal/ParadoxIndex.h"
#include "paradox/internal/ParadoxIndexTableFile.h"
#include "paradox/ParadoxReader.h"
#include "paradox/ParadoxTable.h"
#include "PxlibTable.h"
#include "common/RegionalSettings.h"

namespace eleve {

namespace {

const std::vector<ParadoxFieldSpec> kCodeLayout = {{"Code", ParadoxType::Alpha, 12}, {"Rank", ParadoxType::Long, 0}, {"Mark", ParadoxType::Number, 0}};

std::string CodeOf(int i) { return "E" + std::to_string(100000 + i); }

// A new keyed table with small blocks, so that a few thousand records make
// many data blocks and an index of two levels.
std::string CreateSmallKeyedTable(const TempDir& dir, const std::vector<ParadoxFieldSpec>& fields, int keyFields) {
  const std::string path = dir.File("KEYED.DB");
  ParadoxCreateOptions options;
  options.sortOrder = "ascii";
  options.sortOrderId = 0;
  options.keyFields = keyFields;
  options.blockSize = 1024;
  options.indexBlockSize = 1024;
  CreateParadoxTable(path, fields, options);
  return path;
}

void PostCode(ParadoxTable& table, int i) {
  table.Append();
  table.FieldByName("Code").SetAsString(CodeOf(i));
  table.FieldByName("Rank").SetAsInteger(i);
  table.FieldByName("Mark").SetAsString(std::to_string(i % 20) + ".5");
  table.Post();
}

// The index beside db describes its data blocks exactly, as the BDE checks.
::testing::AssertionResult IndexInStep(const std::string& db) {
  const auto table = ParadoxIndexTableFile::Load(db);
  const auto index = ParadoxPrimaryIndex::Load(SiblingOf(db, ".px"));
  const auto entries = index.DataBlockEntries();
  const auto blocks = table.IndexedBlocks();
  if (entries.size() != blocks.size())
    return ::testing::AssertionFailure() << entries.size() << " index entries for " << blocks.size() << " blocks";
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].block != blocks[i].number || entries[i].count != blocks[i].recordCount ||
        entries[i].key != blocks[i].firstKey)
      return ::testing::AssertionFailure() << "index entry " << i << " differs from data block " << blocks[i].number;
  if (index.tableChangeTie != ParadoxIndexTableTie(table.header.ChangeCount(), table.header.SortOrderCode()))
    return ::testing::AssertionFailure() << "the index is not tied to the table";
  return ::testing::AssertionSuccess();
}

TEST(KeyedGrowth, RecordsInRandomKeyOrderStayInKeyOrderWithTheIndexInStepAfterEveryPost) {
  TempDir dir;
  const std::string db = CreateSmallKeyedTable(dir, kCodeLayout, 1);
  constexpr int kRecords = 3000;
  std::vector<int> order(kRecords);
  for (int i = 0; i < kRecords; ++i) order[i] = i + 1;
  std::shuffle(order.begin(), order.end(), std::mt19937(7));

  ParadoxTable table;
  table.SetRegionalSettings(RegionalSettings('.', "dd/MM/yyyy"));
  table.SetTableName(db);
  table.Open();
  for (int n = 0; n < kRecords; ++n) {
    PostCode(table, order[n]);
    ASSERT_TRUE(IndexInStep(db)) << "after post " << n + 1;
  }
  table.Close();

  const auto index = ParadoxPrimaryIndex::Load(SiblingOf(db, ".px"));
  EXPECT_EQ(index.levels, 2) << "the table outgrew one index block";
  const auto data = ParadoxIndexTableFile::Load(db);
  EXPECT_GT(data.blocks.size(), 60u);
  EXPECT_FALSE(std::is_sorted(data.blocks.begin(), data.blocks.end(),
                              [](const auto& a, const auto& b) { return a.number < b.number; }))
      << "split blocks sit after the ones they came from on the chain, not in file order";

  PxlibTable pxlib(db);
  const auto rows = pxlib.Rows();
  ASSERT_EQ(rows.size(), static_cast<size_t>(kRecords));
  for (int i = 1; i <= kRecords; ++i) {
    ASSERT_EQ(rows[i - 1][0], CodeOf(i));
    ASSERT_EQ(rows[i - 1][1], std::to_string(i));
  }
  EXPECT_TRUE(pxlib.Errors().empty());
  EXPECT_EQ(ParadoxReader(db).ReadRows().size(), static_cast<size_t>(kRecords));
}

TEST(KeyedGrowth, PxlibTakesOurSingleLevelIndexWhileTheTableGrows) {
  TempDir dir;
  const std::string db = CreateSmallKeyedTable(dir, kCodeLayout, 1);
  ParadoxTable table;
  table.SetTableName(db);
  table.Open();
  std::mt19937 random(3);
  std::set<int> posted;
  while (posted.size() < 400) {
    const int i = static_cast<int>(random() % 100000);
    if (!posted.insert(i).second) continue;
    PostCode(table, i);
    if (posted.size() % 40 == 0) {
      ASSERT_TRUE(PxlibAcceptsIndex(db, SiblingOf(db, ".px"))) << "after " << posted.size() << " records";
    }
  }
  table.Close();
  EXPECT_EQ(ParadoxPrimaryIndex::Load(SiblingOf(db, ".px")).levels, 1);
}

// two.db: a BDE-made empty table keyed on two long integer fields.
TEST(KeyedGrowth, AKeyOfTwoFieldsOrdersByTheFirstThenTheSecond) {
  SKIP_WITHOUT_SAMPLES();
  TempDir dir;
  const std::string db = CopyFamily("joins/two.db", dir);
  const ParadoxReader reader(db);
  const auto names = reader.FieldNames();
  ASSERT_EQ(reader.Header().primaryKeyFields, 2);
  std::vector<std::pair<int, int>> keys;
  for (int a : {-70000, -3, 0, 1, 2, 255, 256, 65536, 1000000})
    for (int b : {-2, 0, 7, 300}) keys.emplace_back(a, b);
  std::vector<std::pair<int, int>> shuffled = keys;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(11));

  ParadoxTable table;
  table.SetTableName(db);
  table.Open();
  for (const auto& [a, b] : shuffled) {
    table.Append();
    table.FieldByName(names[0]).SetAsInteger(a);
    table.FieldByName(names[1]).SetAsInteger(b);
    table.Post();
  }
  table.Append();  // the same pair again
  table.FieldByName(names[0]).SetAsInteger(2);
  table.FieldByName(names[1]).SetAsInteger(7);
  EXPECT_THROW(table.Post(), DataError);
  table.Close();

  std::sort(keys.begin(), keys.end());
  PxlibTable pxlib(db);
  const auto rows = pxlib.Rows();
  ASSERT_EQ(rows.size(), keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(rows[i][0], std::to_string(keys[i].first)) << "record " << i;
    EXPECT_EQ(rows[i][1], std::to_string(keys[i].second)) << "record " << i;
  }
  EXPECT_TRUE(IndexInStep(db));
  EXPECT_TRUE(PxlibAcceptsIndex(db, SiblingOf(db, ".px")));
}

// A Post that splits a block in the middle of the chain writes, in order:
// the new block past the counted ones, the back link of the block after the
// split one, the split block, the table header, the index. The states a crash
// can leave between those writes are made from the files before and after a
// real Post; each must open (taking the record or not), come out with its
// index in step, take more records, and empty.
class SplitCutShort : public ::testing::TestWithParam<int> {};

TEST_P(SplitCutShort, LeavesATableThatOpensWithItsIndexPutRight) {
  const int writesDone = GetParam();
  TempDir dir;
  const std::string db = CreateSmallKeyedTable(dir, kCodeLayout, 1);
  const std::string px = SiblingOf(db, ".px");
  ParadoxTable table;
  table.SetTableName(db);
  table.Open();
  for (int i = 0; i < 200; ++i) PostCode(table, i * 10);  // blocks filled in order
  table.Close();
  const auto beforeTable = ParadoxIndexTableFile::Load(db);
  ASSERT_GT(beforeTable.blocks.size(), 3u);
  const std::string dbBefore = FileText(db);
  const std::string pxBefore = FileText(px);
  table.Open();
  PostCode(table, 5);  // into the first, full block: a split in the middle of the chain
  table.Close();
  const std::string dbAfter = FileText(db);
  const std::string pxAfter = FileText(px);
  const auto afterTable = ParadoxIndexTableFile::Load(db);
  ASSERT_EQ(afterTable.blocks.size(), beforeTable.blocks.size() + 1);
  const int split = beforeTable.blocks[0].number;
  const int following = beforeTable.blocks[1].number;
  const int fresh = afterTable.blocks[1].number;
  ASSERT_EQ(fresh, beforeTable.header.fileBlocks + 1);

  const size_t blockSize = beforeTable.header.blockSize;
  const auto blockAt = [&](int number) { return beforeTable.header.headerSize + (number - 1u) * blockSize; };
  std::string state = dbBefore;
  state.resize(dbAfter.size(), '\0');
  const auto apply = [&](size_t at, size_t length) { state.replace(at, length, dbAfter.substr(at, length)); };
  if (writesDone >= 1) apply(blockAt(fresh), blockSize);
  if (writesDone >= 2) apply(blockAt(following) + 2, 2);
  if (writesDone >= 3) apply(blockAt(split), blockSize);
  if (writesDone >= 4) apply(0, 0x58);
  std::ofstream(db, std::ios::binary | std::ios::trunc) << state;
  std::ofstream(px, std::ios::binary | std::ios::trunc) << (writesDone >= 5 ? pxAfter : pxBefore);

  const bool recordIn = writesDone >= 3;
  table.Open();
  table.Close();
  EXPECT_TRUE(IndexInStep(db));
  std::vector<std::string> expected;
  for (int i = 0; i < 200; ++i) expected.push_back(CodeOf(i * 10));
  if (recordIn) expected.insert(expected.begin() + 1, CodeOf(5));
  {
    PxlibTable pxlib(db);
    const auto rows = pxlib.Rows();
    std::vector<std::string> codes;
    for (const auto& row : rows) codes.push_back(row[0].value_or(""));
    EXPECT_EQ(codes, expected);
  }
  table.Open();
  PostCode(table, 15);
  PostCode(table, 1995);
  table.Close();
  EXPECT_TRUE(IndexInStep(db));
  EXPECT_EQ(ParadoxReader(db).RecordCount(), static_cast<int>(expected.size()) + 2);
  table.EmptyTable();
  EXPECT_EQ(ParadoxReader(db).RecordCount(), 0);
  EXPECT_EQ(ParadoxPrimaryIndex::Load(px).numRecords, 0u);
}

INSTANTIATE_TEST_SUITE_P(AfterWrites, SplitCutShort, ::testing::Values(0, 1, 2, 3, 4, 5));

// A Post that would need an index of three levels fails before it writes:
// with 200-byte keys in 1 KiB index blocks, an index block holds three
// entries, so two levels cover nine data blocks of four records.
TEST(KeyedGrowth, APostBeyondATwoLevelIndexFailsAndChangesNothing) {
  TempDir dir;
  const std::string db = CreateSmallKeyedTable(dir, {{"Code", ParadoxType::Alpha, 200}, {"Note", ParadoxType::Alpha, 30}}, 1);
  const std::string px = SiblingOf(db, ".px");
  ParadoxTable table;
  table.SetTableName(db);
  table.Open();
  int posted = 0;
  std::string dbBefore, pxBefore;
  for (;; ++posted) {
    dbBefore = FileText(db);
    pxBefore = FileText(px);
    table.Append();
    table.FieldByName("Code").SetAsString(CodeOf(posted));
    try {
      table.Post();
    } catch (const DataError&) {
      break;
    }
    ASSERT_LT(posted, 100) << "the index never filled";
  }
  EXPECT_EQ(posted, 9 * 4);
  EXPECT_EQ(FileText(db), dbBefore);
  EXPECT_EQ(FileText(px), pxBefore);
  table.Close();
  EXPECT_TRUE(IndexInStep(db));
  EXPECT_EQ(ParadoxReader(db).RecordCount(), posted);
}

// The same in a run's new family, whose index is written at the commit only:
// the refusal still comes before the Post writes, and the commit puts the
// records posted before it in place with their index.
TEST(KeyedGrowth, APostBeyondATwoLevelIndexFailsInANewFamilyWhichCommitsTheRest) {
  TempDir dir;
  const std::string db = CreateSmallKeyedTable(dir, {{"Code", ParadoxType::Alpha, 200}, {"Note", ParadoxType::Alpha, 30}}, 1);
  ParadoxTable table;
  OpenNewFamily(table, db);
  int posted = 0;
  for (;; ++posted) {
    table.Append();
    table.FieldByName("Code").SetAsString(CodeOf(posted));
    try {
      table.Post();
    } catch (const DataError& error) {
      EXPECT_STREQ(error.what(), "The table has too many blocks for a two-level index");
      break;
    }
    ASSERT_LT(posted, 100) << "the index never filled";
  }
  EXPECT_EQ(posted, 9 * 4);
  table.CommitReplacement();
  EXPECT_TRUE(IndexInStep(db));
  EXPECT_EQ(ParadoxReader(db).RecordCount(), posted);
  EXPECT_EQ(ParadoxPrimaryIndex::Load(SiblingOf(db, ".px")).levels, 2);
}

// A process that dies after its Posts, with a record appended and not
// posted, leaves every posted record in key order and the index in step.
TEST(KeyedCrash, EveryPostedRecordStaysWithTheIndexInStep) {
  TempDir dir;
  const std::string db = CreateSmallKeyedTable(dir, kCodeLayout, 1);
  std::vector<int> order(500);
  for (int i = 0; i < 500; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(5));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ParadoxTable table;
    table.SetTableName(db);
    table.Open();
    for (int i : order) PostCode(table, i);
    table.Append();
    table.FieldByName("Code").SetAsString(CodeOf(9999));
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));

  EXPECT_TRUE(IndexInStep(db));
  PxlibTable pxlib(db);
  const auto rows = pxlib.Rows();
  ASSERT_EQ(rows.size(), order.size());
  for (int i = 0; i < 500; ++i) ASSERT_EQ(rows[i][0], CodeOf(i));
  EXPECT_TRUE(PxlibAcceptsIndex(db, SiblingOf(db, ".px")));
}

// A Post into a block with room writes the block whole, then the table
// header, then the index. Cut short after the block: Open counts the record
// and brings the index in step.
TEST(KeyedCrash, APostCutShortAfterItsBlockOpensWithTheRecord) {
  TempDir dir;
  const std::string db = CreateSmallKeyedTable(dir, kCodeLayout, 1);
  const std::string px = SiblingOf(db, ".px");
  ParadoxTable table;
  table.SetTableName(db);
  table.Open();
  for (int i = 0; i < 60; ++i) PostCode(table, i * 10);  // the second block has room
  table.Close();
  const std::string dbBefore = FileText(db);
  const std::string pxBefore = FileText(px);
  table.Open();
  PostCode(table, 555);
  table.Close();
  std::string state = FileText(db);
  ASSERT_EQ(state.size(), dbBefore.size()) << "no new block";
  state.replace(0, 0x58, dbBefore.substr(0, 0x58));  // the header as before
  std::ofstream(db, std::ios::binary | std::ios::trunc) << state;
  std::ofstream(px, std::ios::binary | std::ios::trunc) << pxBefore;
  ASSERT_EQ(ParadoxReader(db).RecordCount(), 60);

  table.Open();
  table.Close();
  EXPECT_EQ(ParadoxReader(db).RecordCount(), 61);
  EXPECT_TRUE(IndexInStep(db));
  const auto rows = ParadoxReader(db).ReadRows();
  ASSERT_EQ(rows.size(), 61u);
  EXPECT_EQ(rows[56].Text("Code"), CodeOf(555));
}

// Validity files of real tables put beside keyed tables of ours with the same
// first field: the required key field, and a default that makes a key.
TEST(KeyedValidity, ARequiredKeyFieldMustHaveAValue) {
  SKIP_WITHOUT_SAMPLES();
  TempDir dir;
  const std::string db = CreateSmallKeyedTable(dir, {{"A", ParadoxType::Alpha, 20}, {"Note", ParadoxType::Alpha, 10}}, 1);
  std::filesystem::copy_file(std::filesystem::path(SamplesDir()) / "joins/paradox-ascii.val", dir.File("KEYED.VAL"));
  ParadoxTable table;
  table.SetTableName(db);
  table.Open();
  table.Append();
  table.FieldByName("Note").SetAsString("x");
  try {
    table.Post();
    FAIL() << "a record without its required key was posted";
  } catch (const DataError& error) {
    EXPECT_STREQ(error.what(), "Field 'A' must have a value");
  }
  table.FieldByName("A").SetAsString("b");
  table.Post();
  table.Append();
  table.FieldByName("A").SetAsString("a");
  table.Post();
  table.Close();
  const auto rows = ParadoxReader(db).ReadRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].Text("A"), "a");
  EXPECT_EQ(rows[1].Text("A"), "b");
  EXPECT_TRUE(IndexInStep(db));
}

TEST(KeyedValidity, ADefaultFillsTheKeyOnceAndThenViolatesIt) {
  SKIP_WITHOUT_SAMPLES();
  TempDir dir;
  const std::string db = CreateSmallKeyedTable(dir, {{"BOOL", ParadoxType::Logical, 0}, {"Note", ParadoxType::Alpha, 10}}, 1);
  std::filesystem::copy_file(std::filesystem::path(SamplesDir()) / "fields/logical.val", dir.File("KEYED.VAL"));
  ParadoxTable table;
  table.SetTableName(db);
  table.Open();
  table.Append();
  table.FieldByName("Note").SetAsString("first");
  table.Post();  // the default gives the required key its value
  table.Append();
  table.FieldByName("Note").SetAsString("second");
  EXPECT_THROW(table.Post(), DataError) << "the default key is in the table already";
  table.FieldByName("BOOL").SetAsString("");
  EXPECT_THROW(table.Post(), DataError) << "the key is required";
  table.Close();
  const auto rows = ParadoxReader(db).ReadRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(rows[0].Text("BOOL").has_value());
  EXPECT_EQ(rows[0].Text("Note"), "first");
  EXPECT_TRUE(IndexInStep(db));
}

}  // namespace

}  // namespace eleve
