// Student tables in shapes that emptying puts right but that the full open
// for appending refuses or repairs: free blocks as the orientation program's
// engine leaves them after deleting records (the layout of the mtdemo
// samples RENTAL.DB and FILMS.DB, copied into a Paradox 7 table), a block
// chain longer than the file, keyed records out of order, a Post cut short,
// blocks left by an emptying cut short, an index out of step, blocks of
// random bytes behind a real header and counters of blocks the file has lost. The start
// request only looks at them before the source is open: a source that
// cannot be opened leaves every file of the table's family byte for byte as
// it was, and a good source gives a complete transfer.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "common/DataError.h"
#include "KeyedSamples.h"
#include "paradox/ParadoxFormat.h"
#include "paradox/internal/ParadoxIndex.h"
#include "paradox/internal/ParadoxIndexTableFile.h"
#include "paradox/ParadoxReader.h"
#include "PxlibTable.h"
#include "QuietView.h"
#include "RunView.h"
#include "SampleTarget.h"
#include "SourceFixture.h"
#include "TransferRun.h"

namespace eleve {

namespace {

const char* const kMessageD = "لا أستطيع الاتصال بقاعدة بيانات rorirodiz ";
constexpr int kStaleRows = 40;  // three blocks of 14, 14 and 12 records
constexpr int kStudents = 30;

void PatchWord(std::string& bytes, int64_t at, uint16_t value) {
  WriteWord(reinterpret_cast<uint8_t*>(&bytes[static_cast<size_t>(at)]), value);
}

void Store(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The index rebuilt for the blocks the table holds now.
void RebuildIndex(const std::string& db) {
  const std::string px = SiblingOf(db, ".px");
  const auto table = ParadoxIndexTableFile::Load(db);
  const auto index = ParadoxPrimaryIndex::Load(px);
  Store(px, BuildParadoxPrimaryIndex(index.header, table.IndexedBlocks(), table.header.ChangeCount(), table.header.SortOrderCode()));
}

// Takes block `freed` (2 or 3) off the chain as the engine does when its last
// record is deleted: the block keeps its old bytes and its back link, its
// forward link is cleared and its record count says empty; the header counts
// it as a file block, not a used one, and names it as the first free block.
void FreeBlock(const std::string& db, int freed) {
  std::string bytes = FileText(db);
  const ParadoxHeader header = ParseParadoxHeader(std::vector<uint8_t>(bytes.begin(), bytes.end()),
                                                  static_cast<int64_t>(bytes.size()), db);
  const auto blockAt = [&header](int block) { return header.BlockOffset(block); };
  const auto* raw = reinterpret_cast<const uint8_t*>(bytes.data());
  const int count = ReadWord(raw + blockAt(freed) + 4) / header.recordSize + 1;
  const int previous = freed - 1;
  const int next = ReadWord(raw + blockAt(freed));
  PatchWord(bytes, blockAt(previous), static_cast<uint16_t>(next));
  if (next != 0) PatchWord(bytes, blockAt(next) + 2, static_cast<uint16_t>(previous));
  PatchWord(bytes, blockAt(freed), 0);
  PatchWord(bytes, blockAt(freed) + 4, static_cast<uint16_t>(-header.recordSize));
  WriteLong(reinterpret_cast<uint8_t*>(&bytes[ParadoxOffset::NumRecords]), header.numRecords - count);
  PatchWord(bytes, ParadoxOffset::UsedBlocks, static_cast<uint16_t>(header.fileBlocks - 1));
  if (next == 0) PatchWord(bytes, ParadoxOffset::LastBlock, static_cast<uint16_t>(previous));
  PatchWord(bytes, ParadoxOffset::FirstFreeBlock, static_cast<uint16_t>(freed));
  Store(db, bytes);
  if (!SiblingOf(db, ".px").empty()) RebuildIndex(db);
}

// The file ends inside the last block of the chain.
void CutLastBlock(const std::string& db) {
  std::string bytes = FileText(db);
  const ParadoxHeader header = ParseParadoxHeader(std::vector<uint8_t>(bytes.begin(), bytes.end()),
                                                  static_cast<int64_t>(bytes.size()), db);
  bytes.resize(static_cast<size_t>(header.BlockOffset(header.lastBlock) + kParadoxBlockHeaderSize + 100));
  Store(db, bytes);
}

// The file cut right after its header, whose counters still count the
// blocks: what a power cut leaves when the header's new counters reached the
// disk and the file's growth did not.
void CutAfterHeader(const std::string& db) {
  std::string bytes = FileText(db);
  const auto table = ParadoxIndexTableFile::Load(db);
  bytes.resize(static_cast<size_t>(table.header.headerSize));
  Store(db, bytes);
}

// The first two records of the first block trade places.
void SwapTwoRecords(const std::string& db) {
  const auto table = ParadoxIndexTableFile::Load(db);
  std::string bytes = FileText(db);
  const size_t at = table.header.headerSize + kParadoxBlockHeaderSize;
  const std::string first = bytes.substr(at, table.header.recordSize);
  bytes.replace(at, table.header.recordSize, bytes.substr(at + table.header.recordSize, table.header.recordSize));
  bytes.replace(at + table.header.recordSize, table.header.recordSize, first);
  Store(db, bytes);
}

// The header counts one record less than the blocks hold: a Post cut short.
void UncountLastRecord(const std::string& db) {
  std::string bytes = FileText(db);
  auto* records = reinterpret_cast<uint8_t*>(&bytes[ParadoxOffset::NumRecords]);
  WriteLong(records, ReadLong(records) - 1);
  Store(db, bytes);
}

// The counters emptying writes first, every block still after the header.
void CutEmptyingShort(const std::string& db) {
  std::string bytes = FileText(db);
  WriteLong(reinterpret_cast<uint8_t*>(&bytes[ParadoxOffset::NumRecords]), 0);
  for (int word : {ParadoxOffset::UsedBlocks, ParadoxOffset::FileBlocks, ParadoxOffset::FirstBlock,
                   ParadoxOffset::LastBlock, ParadoxOffset::MaxBlocks, ParadoxOffset::FirstFreeBlock})
    PatchWord(bytes, word, 0);
  Store(db, bytes);
}

// The index of the keyed table as it is when the table is empty.
void EmptyIndexOnly(const std::string& db) {
  const std::string px = SiblingOf(db, ".px");
  const auto table = ParadoxIndexTableFile::Load(db);
  Store(px, BuildParadoxPrimaryIndex(ParadoxPrimaryIndex::Load(px).header, {}, table.header.ChangeCount(), table.header.SortOrderCode()));
}

// Every block after the header overwritten with random bytes: the header
// alone is what emptying and the open after it read.
void RandomBlocks(const std::string& db) {
  std::string bytes = FileText(db);
  const auto table = ParadoxIndexTableFile::Load(db);
  std::mt19937 random(89);
  for (size_t at = table.header.headerSize; at < bytes.size(); ++at) bytes[at] = static_cast<char>(random());
  Store(db, bytes);
}

struct ShapeCase {
  const char* name;
  bool keyed;
  bool openRefuses;  // the full open for appending refuses it (else it writes a repair)
  void (*shape)(const std::string& db);
};

void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.name; }

std::map<std::string, std::string> FamilyBytes(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename() != "data.ib") files[entry.path().filename().string()] = FileText(entry.path().string());
  return files;
}

class UntouchedTarget : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(UntouchedTarget, StaysByteIdenticalWhenTheSourceFailsAndTransfersCompletelyOtherwise) {
  const ShapeCase& c = GetParam();
  TempDir dir;
  const std::string target = dir.File("ELEVE.DB");
  SampleTargetOptions options;
  options.keyed = c.keyed;
  options.staleRows = kStaleRows;
  WriteSampleTarget(target, options);
  ASSERT_EQ(ParadoxReader(target).Header().fileBlocks, 3);
  c.shape(target);

  if (c.openRefuses) {
    // The shape is one the full open for appending refuses.
    TempDir copy;
    for (const auto& [name, bytes] : FamilyBytes(dir.Path())) Store(copy.File(name), bytes);
    ParadoxTable table;
    table.SetTableName(copy.File("ELEVE.DB"));
    EXPECT_THROW(table.Open(), DataError);
  }

  // A source that cannot be opened: message D, every file as it was.
  const auto before = FamilyBytes(dir.Path());
  {
    QuietView view;
    view.target = target;
    view.source = dir.File("data.ib");
    std::ofstream(view.source) << "no database";
    TransferRun run(view);
    run.Start();
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages.front(), kMessageD);
  }
  EXPECT_EQ(FamilyBytes(dir.Path()), before);
  std::filesystem::remove(dir.File("data.ib"));

  // A good source: every student, for our reader and for pxlib.
  {
    SourceFixture fixture(dir.File("data.ib"));
    fixture.AddLevel({});
    fixture.AddClass(1, 21, "4م1", {});
    for (int id = 1; id <= kStudents; ++id) {
      SourceFixture::Student s;
      s.id = id;
      s.inde = (id * 7) % 31;
      s.indc = 21;
      s.nom = "طالب" + std::to_string(id);
      s.sex = "1";
      fixture.AddStudent(s);
    }
  }
  QuietView view;
  view.target = target;
  view.source = dir.File("data.ib");
  TransferRun run(view);
  run.Start();
  ASSERT_TRUE(view.messages.empty()) << view.messages.front();
  EXPECT_EQ(run.RecordsPosted(), kStudents);
  const auto rows = ParadoxReader(target).ReadRows();
  ASSERT_EQ(rows.size(), static_cast<size_t>(kStudents));
  for (const auto& row : rows) EXPECT_EQ(row.Text("CODE_E").value_or("").substr(0, 2), "31");
  const ParadoxHeader header = ParadoxReader(target).Header();
  EXPECT_EQ(header.firstFreeBlock, 0);
  EXPECT_EQ(header.usedBlocks, header.fileBlocks);
  PxlibTable pxlib(target);
  EXPECT_EQ(pxlib.RecordCount(), kStudents);
  EXPECT_EQ(pxlib.Rows().size(), static_cast<size_t>(kStudents));
  if (c.keyed) EXPECT_TRUE(PxlibAcceptsIndex(target, SiblingOf(target, ".px")));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, UntouchedTarget,
    ::testing::Values(
        ShapeCase{"FreeLastBlock", false, true, [](const std::string& db) { FreeBlock(db, 3); }},
        ShapeCase{"FreeMiddleBlock", false, true, [](const std::string& db) { FreeBlock(db, 2); }},
        ShapeCase{"KeyedFreeLastBlock", true, true, [](const std::string& db) { FreeBlock(db, 3); }},
        ShapeCase{"KeyedFreeMiddleBlock", true, true, [](const std::string& db) { FreeBlock(db, 2); }},
        ShapeCase{"ChainLongerThanFile", false, true, CutLastBlock},
        ShapeCase{"KeyedChainLongerThanFile", true, true, CutLastBlock},
        ShapeCase{"KeyedRecordsOutOfOrder", true, true, SwapTwoRecords},
        ShapeCase{"PostCutShort", false, false, UncountLastRecord},
        ShapeCase{"KeyedPostCutShort", true, false, UncountLastRecord},
        ShapeCase{"EmptyingCutShort", false, false, CutEmptyingShort},
        ShapeCase{"KeyedEmptyingCutShort", true, false, CutEmptyingShort},
        ShapeCase{"KeyedIndexOutOfStep", true, false, EmptyIndexOnly},
        ShapeCase{"RandomBlocksBehindARealHeader", false, true, RandomBlocks},
        ShapeCase{"KeyedRandomBlocksBehindARealHeader", true, true, RandomBlocks},
        ShapeCase{"CountersPastTheFile", false, true, CutAfterHeader},
        ShapeCase{"KeyedCountersPastTheFile", true, true, CutAfterHeader}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace eleve
