// A whole transfer into the keyed sample student table (87 columns, primary
// key CODE_E, its .PX beside it): a real pedagogy database made by the
// fixture, the run's start request, then every student's record in the table
// in key order and the index in step with the data.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "KeyedSamples.h"
#include "paradox/internal/ParadoxIndex.h"
#include "paradox/internal/ParadoxIndexTableFile.h"
#include "paradox/ParadoxReader.h"
#include "paradox/ParadoxCreate.h"
#include "PxlibTable.h"
#include "QuietView.h"
#include "RunView.h"
#include "SampleTarget.h"
#include "SampleTargetLayout.h"
#include "SourceFixture.h"
#include "TransferRun.h"

namespace eleve {

namespace {

SourceFixture::Student Student(int id, int inde, int indc) {
  SourceFixture::Student s;
  s.id = id;
  s.inde = inde;
  s.indc = indc;
  s.nom = "طالب" + std::to_string(id);
  s.prenom = "اسم" + std::to_string(id);
  s.sex = id % 2 ? "1" : "2";
  s.m[0] = 10.5 + id % 7;
  return s;
}

// A pedagogy database of four classes, students listed out of their order
// within each class.
constexpr int kStudents = 120;

void WriteSchool(const std::string& source) {
  SourceFixture fixture(source);
  fixture.AddLevel({});
  for (int c = 1; c <= 4; ++c) fixture.AddClass(c, 20 + c, "4م" + std::to_string(c), {});
  for (int id = 1; id <= kStudents; ++id) fixture.AddStudent(Student(id, (id * 37) % 127, 21 + id % 4));
}

// After a complete run: every student once, none of the stale rows, in key
// order, as our reader and pxlib read them; the index names every block with
// its first key and count, tied to the table as the samples' indexes are.
void ExpectEveryStudentInKeyOrder(const std::string& target, const QuietView& view, TransferRun& run) {
  EXPECT_EQ(run.RecordsPosted(), kStudents);
  const auto rows = ParadoxReader(target).ReadRows();
  ASSERT_EQ(rows.size(), static_cast<size_t>(kStudents));
  std::vector<std::string> codes;
  for (const auto& row : rows) codes.push_back(row.Text("CODE_E").value_or(""));
  std::vector<std::string> expected;
  for (int i = 1; i <= kStudents; ++i) expected.push_back(view.school + run.PadIndexEtu(i));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(codes, expected);
  std::vector<std::string> names;
  for (const auto& row : rows) names.push_back(row.Text("nom").value_or(""));
  std::sort(names.begin(), names.end());
  std::vector<std::string> expectedNames;
  for (int id = 1; id <= kStudents; ++id) expectedNames.push_back("طالب" + std::to_string(id));
  std::sort(expectedNames.begin(), expectedNames.end());
  EXPECT_EQ(names, expectedNames);

  // pxlib reads the same records in the same order and takes our index.
  PxlibTable pxlib(target);
  ASSERT_EQ(pxlib.RecordCount(), kStudents);
  const auto pxlibRows = pxlib.Rows();
  for (size_t i = 0; i < pxlibRows.size(); ++i) EXPECT_EQ(pxlibRows[i][0], codes[i]) << "record " << i;
  EXPECT_TRUE(PxlibAcceptsIndex(target, SiblingOf(target, ".px")));

  const auto data = ParadoxIndexTableFile::Load(target);
  const auto index = ParadoxPrimaryIndex::Load(SiblingOf(target, ".px"));
  const auto entries = index.DataBlockEntries();
  const auto blocks = data.IndexedBlocks();
  ASSERT_EQ(entries.size(), blocks.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].block, blocks[i].number);
    EXPECT_EQ(entries[i].count, blocks[i].recordCount);
    EXPECT_EQ(entries[i].key, blocks[i].firstKey);
  }
  EXPECT_EQ(index.sortOrderCode, data.header.SortOrderCode());
  EXPECT_EQ(index.tableChangeTie, ParadoxIndexTableTie(data.header.ChangeCount(), data.header.SortOrderCode()));
}

TEST(KeyedTransfer, EveryStudentLandsInKeyOrderWithTheIndexInStep) {
  TempDir dir;
  const std::string target = dir.File("ELEVE.DB");
  const std::string source = dir.File("data.ib");
  SampleTargetOptions options;
  options.keyed = true;
  options.staleRows = 40;  // several blocks of stale rows the run must remove
  WriteSampleTarget(target, options);
  ASSERT_EQ(ParadoxReader(target).Header().primaryKeyFields, 1);
  ASSERT_EQ(ParadoxReader(target).RecordCount(), 40);
  ASSERT_TRUE(PxlibAcceptsIndex(target, SiblingOf(target, ".px")));
  WriteSchool(source);

  QuietView view;
  view.target = target;
  view.source = source;
  TransferRun run(view);
  run.Start();
  ASSERT_TRUE(view.messages.empty()) << view.messages.front();
  ExpectEveryStudentInKeyOrder(target, view, run);
}

// A sort order (language driver) that a sample table carries.
struct SortOrder {
  std::string name;
  uint8_t code = 0;
  bool operator<(const SortOrder& other) const { return name < other.name; }
};

// Every named sort order among the sample tables, once each.
std::vector<SortOrder> SampleSortOrders() {
  std::set<SortOrder> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(SamplesDir())) {
    if (!entry.is_regular_file() || AsciiLowered(entry.path().extension().string()) != ".db") continue;
    try {
      const auto table = ParadoxIndexTableFile::Load(entry.path().string());
      if (!table.SortOrderName().empty()) found.insert({table.SortOrderName(), table.header.SortOrderCode()});
    } catch (const std::exception&) {
      // a table that cannot be read (a password) names no order here
    }
  }
  return {found.begin(), found.end()};
}

// The keyed student table under each sort order the samples carry: a numeric
// school code gives keys of digits, which every order sorts as bytes, so the
// run writes every student in key order; a school code holding a letter under
// any order but ascii cannot be kept in key order, so the start request
// answers with message C before the source is opened, and the table and its
// index keep every byte.
TEST(KeyedTransfer, UnderEverySampleSortOrderDigitsTransferAndLettersAreRefusedFirst) {
  SKIP_WITHOUT_SAMPLES();
  const auto orders = SampleSortOrders();
  ASSERT_GE(orders.size(), 4u);
  std::set<std::string> names;
  for (const auto& order : orders) names.insert(order.name);
  for (const char* expected : {"ascii", "ANSII850", "DBWINUS0"}) EXPECT_TRUE(names.count(expected)) << expected;
  TempDir schoolDir;
  const std::string source = schoolDir.File("data.ib");
  WriteSchool(source);

  for (const auto& order : orders) {
    SCOPED_TRACE(order.name);
    TempDir dir;
    const std::string target = dir.File("ELEVE.DB");
    SampleTargetOptions options;
    options.keyed = true;
    options.staleRows = 20;
    options.sortOrder = order.name;
    options.sortOrderId = order.code;
    WriteSampleTarget(target, options);

    // Letters first: refused unless the order is ascii, with nothing touched
    // and the source never opened (a missing database would give message D).
    const std::string dbBefore = FileText(target);
    const std::string pxBefore = FileText(SiblingOf(target, ".px"));
    {
      QuietView view;
      view.target = target;
      view.source = dir.File("not-a-database.ib");
      std::ofstream(view.source) << "no database";
      view.school = "31A";
      TransferRun run(view);
      run.Start();
      ASSERT_EQ(view.messages.size(), 1u);
      if (order.code == 0) {
        EXPECT_EQ(view.messages.front(), "لا أستطيع الاتصال بقاعدة بيانات rorirodiz ");  // D
      } else {
        EXPECT_EQ(view.messages.front(),
                  "لا أستطيع الاتصال بقاعدة معطيات برنامج تسيير التوجيه لأن الملف المحدد غير صالح");  // C
        EXPECT_EQ(FileText(target), dbBefore);
        EXPECT_EQ(FileText(SiblingOf(target, ".px")), pxBefore);
      }
    }

    QuietView view;
    view.target = target;
    view.source = source;
    view.school = "31";
    TransferRun run(view);
    run.Start();
    ASSERT_TRUE(view.messages.empty()) << view.messages.front();
    ExpectEveryStudentInKeyOrder(target, view, run);
  }
}

// A key of two text columns, CODE_E and SEXE: under ascii the run writes it;
// under another sort order the run fills SEXE from the source, which the
// start request cannot know before the source is read, so it answers with
// message C and the table keeps every byte, however numeric the school code.
TEST(KeyedTransfer, ASecondTextKeyColumnUnderAnotherSortOrderIsRefusedFirst) {
  TempDir schoolDir;
  WriteSchool(schoolDir.File("data.ib"));
  const struct {
    const char* sortOrder;
    int code;
    bool refused;
  } cases[] = {{"ascii", 0x00, false}, {"ANSII850", 0x11, true}, {"DBWINUS0", 0x4C, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sortOrder);
    TempDir dir;
    const std::string target = dir.File("ELEVE.DB");
    ParadoxCreateOptions create;
    create.codePage = 1256;
    create.sortOrder = c.sortOrder;
    create.sortOrderId = c.code;
    create.keyFields = 2;  // CODE_E and SEXE
    CreateParadoxTable(target, EleveFieldSpecs(), create);
    const std::string dbBefore = FileText(target);
    const std::string pxBefore = FileText(SiblingOf(target, ".px"));

    QuietView view;
    view.target = target;
    view.source = schoolDir.File("data.ib");
    TransferRun run(view);
    run.Start();
    if (!c.refused) {
      EXPECT_TRUE(view.messages.empty());
      EXPECT_EQ(ParadoxReader(target).RecordCount(), kStudents);
      continue;
    }
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages.front(), "لا أستطيع الاتصال بقاعدة معطيات برنامج تسيير التوجيه لأن الملف المحدد غير صالح");
    EXPECT_EQ(FileText(target), dbBefore);
    EXPECT_EQ(FileText(SiblingOf(target, ".px")), pxBefore);
  }
}

}  // namespace

}  // namespace eleve
