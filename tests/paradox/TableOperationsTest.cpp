// Table1's operations on real files: growth over many blocks, what another
// reader sees after each Post, what a crash leaves, the OS lock of our runs,
// the states, and the tables the engine refuses without touching them.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "common/DataError.h"
#include "paradox/ParadoxCreate.h"
#include "paradox/ParadoxFormat.h"
#include "paradox/ParadoxReader.h"
#include "paradox/ParadoxTable.h"
#include "PxlibTable.h"
#include "common/RegionalSettings.h"
#include "SampleFiles.h"

namespace eleve {

namespace {

const std::vector<ParadoxFieldSpec> kSmallLayout = {{"Code", ParadoxType::Alpha, 12}, {"Rank", ParadoxType::Long, 0}, {"Mark", ParadoxType::Number, 0}};

std::string CodeOf(int i) { return "E" + std::to_string(100000 + i); }

void AppendRow(ParadoxTable& table, int i) {
  table.Append();
  table.FieldByName("Code").SetAsString(CodeOf(i));
  table.FieldByName("Rank").SetAsInteger(i);
  table.FieldByName("Mark").SetAsString(std::to_string(i % 20) + ".25");
}

class SmallTable : public ::testing::Test {
 protected:
  void SetUp() override {
    ParadoxCreateOptions options;
    options.blockSize = 1024;  // few records per block, so blocks chain early
    CreateParadoxTable(path_, kSmallLayout, options);
    table_.SetRegionalSettings(RegionalSettings('.', "dd/MM/yyyy"));
    table_.SetTableName(path_);
  }
  TempDir dir_;
  std::string path_ = dir_.File("SMALL.DB");
  ParadoxTable table_;
};

TEST_F(SmallTable, AnotherReaderSeesEachRecordWhenPostReturns) {
  table_.Open();
  for (int i = 1; i <= 150; ++i) {  // about five blocks
    AppendRow(table_, i);
    table_.Post();
    PxlibTable pxlib(path_);
    ASSERT_EQ(pxlib.RecordCount(), i);
    const std::vector<PxlibRow> rows = pxlib.Rows();
    ASSERT_EQ(rows.back()[0], CodeOf(i)) << "after post " << i;
    ASSERT_TRUE(pxlib.Errors().empty()) << pxlib.Errors().front();
    ASSERT_EQ(ParadoxReader(path_).RecordCount(), i);
  }
}

TEST_F(SmallTable, ThousandsOfRecordsOverManyBlocksReadBackInOrder) {
  constexpr int kRecords = 6000;
  table_.Open();
  for (int i = 1; i <= kRecords; ++i) {
    AppendRow(table_, i);
    table_.Post();
  }
  table_.Close();

  const ParadoxReader reader(path_);
  const int perBlock = reader.Header().RecordsPerBlock();
  ASSERT_GT(reader.Header().fileBlocks, 100);
  EXPECT_EQ(reader.Header().fileBlocks, (kRecords + perBlock - 1) / perBlock);
  EXPECT_EQ(std::filesystem::file_size(path_),
            static_cast<uintmax_t>(reader.Header().headerSize) + uintmax_t(reader.Header().fileBlocks) * reader.Header().blockSize);

  PxlibTable pxlib(path_);
  const std::vector<PxlibRow> rows = pxlib.Rows();
  ASSERT_EQ(rows.size(), static_cast<size_t>(kRecords));
  for (int i = 1; i <= kRecords; ++i) {
    ASSERT_EQ(rows[i - 1][0], CodeOf(i));
    ASSERT_EQ(rows[i - 1][1], std::to_string(i));
  }
  EXPECT_TRUE(pxlib.Errors().empty());
}

TEST_F(SmallTable, ACrashKeepsEveryPostedRecordInAValidTable) {
  constexpr int kPosted = 77;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child posts, leaves a record unposted and dies without closing anything.
    ParadoxTable table;
    table.SetTableName(path_);
    table.Open();
    for (int i = 1; i <= kPosted; ++i) {
      AppendRow(table, i);
      table.Post();
    }
    AppendRow(table, kPosted + 1);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));

  PxlibTable pxlib(path_);
  const std::vector<PxlibRow> rows = pxlib.Rows();
  ASSERT_EQ(rows.size(), static_cast<size_t>(kPosted));
  EXPECT_EQ(rows.back()[0], CodeOf(kPosted));
  EXPECT_EQ(ParadoxReader(path_).ReadRows().size(), static_cast<size_t>(kPosted));
  table_.Open();  // the lock died with the child; the table takes more records
  AppendRow(table_, kPosted + 1);
  table_.Post();
  EXPECT_EQ(ParadoxReader(path_).RecordCount(), kPosted + 1);
}

// A Post cut short after its record (and a new block) reached the file but
// before the header's counters: made by posting and then putting the earlier
// header back. Open counts the whole record; emptying works as ever.
class InterruptedPost : public SmallTable, public ::testing::WithParamInterface<int> {
 protected:
  void MakeInterruptedState(int postedBefore) {
    table_.Open();
    for (int i = 1; i <= postedBefore; ++i) {
      AppendRow(table_, i);
      table_.Post();
    }
    table_.Close();
    const std::vector<uint8_t> header = FileBytes(path_);
    table_.Open();
    AppendRow(table_, postedBefore + 1);
    table_.Post();
    table_.Close();
    std::fstream file(path_, std::ios::in | std::ios::out | std::ios::binary);
    file.write(reinterpret_cast<const char*>(header.data()), ReadWord(&header[ParadoxOffset::HeaderSize]));
  }
};

TEST_P(InterruptedPost, OpenCountsTheWrittenRecord) {
  const int postedBefore = GetParam();
  MakeInterruptedState(postedBefore);
  EXPECT_EQ(PxlibTable(path_).RecordCount(), postedBefore) << "the header still counts the records before";

  table_.Open();
  AppendRow(table_, postedBefore + 2);
  table_.Post();
  table_.Close();
  PxlibTable pxlib(path_);
  const std::vector<PxlibRow> rows = pxlib.Rows();
  ASSERT_EQ(rows.size(), static_cast<size_t>(postedBefore + 2));
  for (int i = 1; i <= postedBefore + 2; ++i) EXPECT_EQ(rows[i - 1][0], CodeOf(i));
  EXPECT_TRUE(pxlib.Errors().empty());
  EXPECT_EQ(ParadoxReader(path_).RecordCount(), postedBefore + 2);
}

TEST_P(InterruptedPost, EmptyTableStillEmptiesIt) {
  MakeInterruptedState(GetParam());
  table_.EmptyTable();
  EXPECT_EQ(ParadoxReader(path_).ReadRows().size(), 0u);
  EXPECT_EQ(PxlibTable(path_).RecordCount(), 0);
}

// Before the first record, inside a block, and when the record opens a new block.
INSTANTIATE_TEST_SUITE_P(Moments, InterruptedPost, ::testing::Values(0, 10, 42, 84));

TEST_F(SmallTable, CloseDropsTheUnpostedRecord) {
  table_.Open();
  AppendRow(table_, 1);
  table_.Post();
  AppendRow(table_, 2);
  const std::vector<uint8_t> before = FileBytes(path_);
  table_.Close();
  EXPECT_EQ(table_.GetState(), ParadoxTable::State::Inactive);
  EXPECT_EQ(FileBytes(path_), before);
  const auto rows = ParadoxReader(path_).ReadRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Text("code"), CodeOf(1));
}

TEST_F(SmallTable, TwoRunsInARowLeaveOnlyTheSecondRunsRecords) {
  for (int run = 0; run < 2; ++run) {
    table_.Close();
    table_.SetTableName(path_);
    table_.EmptyTable();
    table_.Open();
    for (int i = 1; i <= 40; ++i) {
      AppendRow(table_, run * 1000 + i);
      table_.Post();
    }
  }
  table_.Close();
  const auto rows = ParadoxReader(path_).ReadRows();
  ASSERT_EQ(rows.size(), 40u);
  EXPECT_EQ(rows.front().Text("Code"), CodeOf(1001));
  EXPECT_EQ(rows.back().Text("Code"), CodeOf(1040));
}

TEST_F(SmallTable, StatesAndTheOperationsTheyAllow) {
  EXPECT_EQ(table_.GetState(), ParadoxTable::State::Inactive);
  EXPECT_THROW(table_.Append(), DataError);
  EXPECT_THROW(table_.Post(), DataError);
  table_.Open();
  EXPECT_EQ(table_.GetState(), ParadoxTable::State::Browse);
  EXPECT_THROW(table_.SetTableName(dir_.File("OTHER.DB")), DataError);
  EXPECT_THROW(table_.EmptyTable(), DataError);
  EXPECT_THROW(table_.FieldByName("Code").SetAsString("x"), DataError) << "no record to set outside insert state";
  EXPECT_THROW(table_.Post(), DataError);
  table_.Append();
  EXPECT_EQ(table_.GetState(), ParadoxTable::State::Insert);
  table_.Post();
  EXPECT_EQ(table_.GetState(), ParadoxTable::State::Browse);
  EXPECT_EQ(table_.TableName(), path_);
  EXPECT_EQ(ParadoxReader(path_).RecordCount(), 1);
}

TEST_F(SmallTable, ASecondOpenOfTheTableFailsUntilTheFirstCloses) {
  table_.Open();
  ParadoxTable second("Table2");
  second.SetTableName(path_);
  EXPECT_THROW(second.Open(), DataError);
  EXPECT_THROW(second.EmptyTable(), DataError);
  AppendRow(table_, 1);
  table_.Post();
  table_.Close();
  second.Open();
  EXPECT_THROW(table_.Open(), DataError);
  EXPECT_EQ(second.GetState(), ParadoxTable::State::Browse);
}

TEST(AutoIncrementColumn, TakesTheNextValueOfTheTable) {
  TempDir dir;
  const std::string path = dir.File("AUTO.DB");
  CreateParadoxTable(path, {{"Id", ParadoxType::AutoIncrement, 0}, {"Name", ParadoxType::Alpha, 10}});
  ParadoxTable table;
  table.SetTableName(path);
  table.Open();
  for (const char* name : {"a", "b", "c"}) {
    table.Append();
    table.FieldByName("Name").SetAsString(name);
    table.Post();
  }
  table.Close();
  table.EmptyTable();  // emptying keeps the table's counter, as the BDE does
  table.Open();
  table.Append();
  table.FieldByName("Name").SetAsString("d");
  table.Post();
  table.Close();
  PxlibTable pxlib(path);
  const auto rows = pxlib.Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "4");
  EXPECT_EQ(ParadoxReader(path).Header().AutoIncrementValue(), 4);
}

// The validity files of real tables: a required column left blank fails at
// Post with the field layer's text; a default fills the new record.
TEST(ValidityFile, RequiredColumnsMustHaveAValue) {
  SKIP_WITHOUT_SAMPLES();
  TempDir dir;
  const std::string path = CopySampleFamily("joins/paradox-ascii.db", dir);  // A is required
  ParadoxTable table;
  table.SetTableName(path);
  table.Open();
  table.Append();
  try {
    table.Post();
    FAIL() << "a record without its required column was posted";
  } catch (const DataError& error) {
    EXPECT_EQ(std::string(error.what()), "Field 'A' must have a value");
  }
  EXPECT_EQ(table.GetState(), ParadoxTable::State::Insert) << "the record stays current";
  EXPECT_EQ(ParadoxReader(path).RecordCount(), 0);
  table.FieldByName("a").SetAsString("filled");
  table.Post();
  table.Close();
  PxlibTable pxlib(path);
  ASSERT_EQ(pxlib.RecordCount(), 1);
  EXPECT_EQ(pxlib.Rows()[0][0], "filled");
}

TEST(ValidityFile, DefaultsFillTheNewRecord) {
  SKIP_WITHOUT_SAMPLES();
  TempDir dir;
  const std::string path = CopySampleFamily("fields/logical.db", dir);  // BOOL is required, with a default
  ParadoxTable table;
  table.SetTableName(path);
  table.EmptyTable();
  table.Open();
  table.Append();
  table.Post();  // the default satisfies the requirement
  table.Append();
  table.FieldByName("BOOL").SetAsString("");
  EXPECT_THROW(table.Post(), DataError);
  table.Close();
  const auto rows = ParadoxReader(path).ReadRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(rows[0].Text("BOOL").has_value());
}

TEST(ValidityFile, OneWeCannotReadKeepsTheTableFromOpening) {
  SKIP_WITHOUT_SAMPLES();
  TempDir dir;
  const std::string path = CopySampleFamily("db/DECIMAL.DB", dir);
  // A validity file of the oldest kind, whose checks we cannot know.
  std::filesystem::copy_file(std::filesystem::path(SamplesDir()) / "mtdemo/EMPLOYEE.VAL", dir.File("DECIMAL.VAL"));
  const std::vector<uint8_t> before = FileBytes(path);
  ParadoxTable table;
  table.SetTableName(path);
  EXPECT_THROW(table.Open(), DataError);
  EXPECT_EQ(table.GetState(), ParadoxTable::State::Inactive);
  EXPECT_EQ(FileBytes(path), before);
}

// A table the engine must refuse, and how the test makes it.
struct RefusedCase {
  const char* name;
  const char* sample;    // copied with its family, or nullptr
  const char* dropFile;  // removed from the copy, or nullptr
  std::string garbage;   // written as the table when there is no sample
};

class RefusedTable : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedTable, IsRefusedWithNothingChanged) {
  const RefusedCase& c = GetParam();
  TempDir dir;
  std::string path = dir.File("BAD.DB");
  if (c.sample != nullptr) {
    SKIP_WITHOUT_SAMPLES();
    path = CopySampleFamily(c.sample, dir);
    if (c.dropFile != nullptr) std::filesystem::remove(dir.File(c.dropFile));
  } else {
    std::ofstream(path, std::ios::binary) << c.garbage;
  }
  std::map<std::string, std::vector<uint8_t>> before;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) before[entry.path().string()] = FileBytes(entry.path().string());

  ParadoxTable table;
  table.SetTableName(path);
  EXPECT_THROW(table.EmptyTable(), DataError);
  EXPECT_THROW(table.Open(), DataError);
  EXPECT_EQ(table.GetState(), ParadoxTable::State::Inactive);
  for (const auto& [file, bytes] : before) EXPECT_EQ(FileBytes(file), bytes) << file << " changed";
}

std::string GarbageBytes(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& b : bytes) b = static_cast<char>(random());
  return bytes;
}

// A real Paradox 7 header whose counters claim blocks the file does not hold.
std::string HeaderWithMissingBlocks() {
  TempDir dir;
  const std::string path = dir.File("T.DB");
  CreateParadoxTable(path, {{"A", ParadoxType::Alpha, 10}});
  std::vector<uint8_t> bytes = FileBytes(path);
  WriteLong(&bytes[ParadoxOffset::NumRecords], 5);
  for (int offset : {ParadoxOffset::UsedBlocks, ParadoxOffset::FileBlocks, ParadoxOffset::FirstBlock, ParadoxOffset::LastBlock})
    WriteWord(&bytes[offset], 1);
  return std::string(bytes.begin(), bytes.end());
}

INSTANTIATE_TEST_SUITE_P(
    NotWritable, RefusedTable,
    ::testing::Values(RefusedCase{"KeyedHeaderWithoutIndexFile", "db/GENERAL.DB", "GENERAL.PX", ""},
                      RefusedCase{"SecondaryIndexOnly", "joins/case.db", nullptr, ""},
                      RefusedCase{"SecondaryIndexGroup", "joins/indexed.db", nullptr, ""},
                      RefusedCase{"PasswordProtected", "encrypt/encrypted.db", nullptr, ""},
                      RefusedCase{"PasswordProtected35", "encrypt/encrypted35.db", nullptr, ""},
                      RefusedCase{"Paradox30", "areas/AREACODE.DB", nullptr, ""},
                      RefusedCase{"Garbage", nullptr, nullptr, GarbageBytes(5000, 7)},
                      RefusedCase{"TextFile", nullptr, nullptr, "CODE_E;nom;prenom\n1;a;b\n"},
                      RefusedCase{"EmptyFile", nullptr, nullptr, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Counters of blocks the file does not hold (a power cut kept the header's
// new counters and lost the growth): the open for appending refuses the
// table, emptying puts it right, as emptying rewrites every counter.
TEST(CountersWithoutBlocks, OpenRefusesThemAndEmptyingPutsThemRight) {
  TempDir dir;
  const std::string path = dir.File("BAD.DB");
  std::ofstream(path, std::ios::binary) << HeaderWithMissingBlocks();
  ParadoxTable table;
  table.SetTableName(path);
  EXPECT_THROW(table.Open(), DataError);
  table.CheckBeforeEmptying();
  table.EmptyTable();
  table.Open();
  table.Append();
  table.FieldByName("A").SetAsString("x");
  table.Post();
  table.Close();
  EXPECT_EQ(ParadoxReader(path).ReadRows().size(), 1u);
  EXPECT_EQ(PxlibTable(path).RecordCount(), 1);
}

TEST(MissingSamples, SayWhereTheyWereLookedFor) {
  TempDir dir;
  try {
    CopySampleFamily("no/such/TABLE.DB", dir);
    FAIL() << "a missing sample was found";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("sample tables are missing"), std::string::npos);
  }
}

}  // namespace

}  // namespace eleve
