// The sample ELEVE.DB: a Paradox 7 table in code page 1256 laid out like the
// BDE's Paradox 7 tables, with the 87 columns the transfer writes, stale rows,
// and every column taking the kind of value the transfer writes into it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "common/DataError.h"
#include "paradox/ParadoxFormat.h"
#include "paradox/internal/ParadoxIndex.h"
#include "paradox/internal/ParadoxIndexTableFile.h"
#include "paradox/ParadoxReader.h"
#include "paradox/ParadoxTable.h"
#include "PxlibTable.h"
#include "common/RegionalSettings.h"
#include "SampleFiles.h"
#include "SampleTarget.h"
#include "SampleTargetLayout.h"

namespace eleve {

namespace {

// Where the field numbers start: after the field descriptors, the engine's
// pointers, the 261-byte table name of Paradox 7 and the field names.
size_t FieldNumbersOffset(const std::vector<uint8_t>& header) {
  const int fields = ReadWord(&header[ParadoxOffset::NumFields]);
  // Fixed parts come first: 120 bytes of header, 6 for each field, then 4 and 261. Two fields
  // named A and BC give 120 + 12 + 4 + 261 = 397, and their names take 2 + 3 bytes, so the result
  // is 402.
  size_t at = 0x78 + 6 * static_cast<size_t>(fields) + 4 + 261;
  // Each name ends in a zero byte, which the string constructor stops at and the + 1 steps over.
  // The header must therefore hold a terminated name for every field it counts.
  for (int i = 0; i < fields; ++i) at += std::string(reinterpret_cast<const char*>(&header[at])).size() + 1;
  return at;
}

TEST(SampleTarget, HoldsTheTransferColumnsAndStaleRows) {
  TempDir dir;
  const std::string path = dir.File("ELEVE.DB");
  WriteSampleTarget(path, {.keyed = false, .staleRows = 7, .seed = 3});
  const ParadoxReader reader(path);
  const std::vector<std::string> names = reader.FieldNames();
  const std::vector<std::string> written = EleveTransferColumns();
  ASSERT_EQ(written.size(), 87u);
  for (const std::string& column : written)
    EXPECT_TRUE(std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameColumnName(n, column); })) << column;
  EXPECT_GT(names.size(), written.size()) << "the table also has columns the transfer leaves alone";
  EXPECT_EQ(reader.RecordCount(), 7);
  EXPECT_EQ(reader.Header().codePage, 1256);
  EXPECT_EQ(reader.Header().version, 12);
  // Type 2 goes with a table without a key; the keyed sample below expects 0.
  EXPECT_EQ(reader.Header().fileType, 2);

  PxlibTable pxlib(path);
  // Rows() runs before Errors(), which holds only what pxlib reported so far; asked first, it
  // would miss errors met while reading the records.
  EXPECT_EQ(pxlib.Rows().size(), 7u);
  EXPECT_TRUE(pxlib.Errors().empty());
}

TEST(SampleTarget, HeaderFollowsTheBdesParadox7Tables) {
  SKIP_WITHOUT_SAMPLES();
  TempDir dir;
  const std::string path = dir.File("ELEVE.DB");
  // No stale rows, so the file has no data blocks and its size can be compared with the header
  // size at the end.
  WriteSampleTarget(path, {.keyed = false, .staleRows = 0, .seed = 1});
  const std::vector<uint8_t> ours = FileBytes(path);
  const std::vector<uint8_t> bde = FileBytes(CopySampleFamily("db/DECIMAL.DB", dir));  // made by the BDE, Paradox 7
  // Bytes every BDE-made Paradox 7 table carries alike.
  for (size_t offset : {0x04, 0x25, 0x26, 0x27, 0x28, 0x38, 0x39, 0x3E, 0x3F, 0x56, 0x58, 0x59, 0x5A, 0x5B, 0x6C, 0x6D})
    EXPECT_EQ(ours[offset], bde[offset]) << "header byte " << offset;
  // The BDE's file goes through the same checks as ours, which shows that the layout rules hold
  // for a real table and not just for what our writer does.
  for (const auto* header : {&ours, &bde}) {
    const size_t numbers = FieldNumbersOffset(*header);
    const int fields = ReadWord(&(*header)[ParadoxOffset::NumFields]);
    EXPECT_EQ(ReadWord(&(*header)[0x64]), fields + 1);
    // This word and the one at 0x6E count from 0x58, while the one at 0x51 counts from the start
    // of the file. With two fields and numbers at 402, they hold 314 and 318; a sort order "ascii"
    // at 406 takes 6 bytes, so 0x51 holds 412.
    EXPECT_EQ(ReadWord(&(*header)[0x66]) + 0x58u, numbers);
    EXPECT_EQ(ReadWord(&(*header)[0x6E]) + 0x58u, numbers + 2 * fields);
    const std::string sortOrder(reinterpret_cast<const char*>(&(*header)[numbers + 2 * fields]));
    EXPECT_EQ(ReadWord(&(*header)[0x51]), numbers + 2 * fields + sortOrder.size() + 1);
    EXPECT_EQ(ReadWord(&(*header)[numbers]), 1) << "field numbers count from 1";
  }
  EXPECT_EQ(ours.size() % 0x800, 0u);
  EXPECT_EQ(ReadWord(&ours[ParadoxOffset::HeaderSize]), ours.size()) << "an empty table is its header alone";
}

TEST(SampleTarget, EveryTransferColumnTakesItsKindOfValue) {
  TempDir dir;
  const std::string path = dir.File("ELEVE.DB");
  WriteSampleTarget(path, {.keyed = false, .staleRows = 3, .seed = 9});
  ParadoxTable table;
  // These settings decide how the texts below are read: "13,25" is 13.25, and "05/09/2010" is 5
  // September, which reads back as 2010-09-05.
  table.SetRegionalSettings(RegionalSettings(',', "dd/MM/yyyy"));
  table.SetTableName(path);
  // Emptying has to come before Open, as an open table refuses it.
  table.EmptyTable();
  table.Open();
  table.Append();
  for (const std::string& column : EleveTransferColumns()) {
    if (column == "class") {
      table.FieldByName(column).SetAsInteger(3);
    } else if (column == "date_nais") {
      table.FieldByName(column).SetAsString("05/09/2010");
    } else if (column == "SEXE") {
      table.FieldByName(column).SetAsString("2");
    } else if (column == "nbf_m" || column == "nbf_f") {
      // The comparison minds case: NA3 and EX13 get a mark, while "nom francais", with its small
      // n, falls through to the Arabic text.
      table.FieldByName(column).SetAsString("1");
    } else if (column.front() == 'N' || column.front() == 'E') {
      table.FieldByName(column).SetAsString("13,25");
    } else {
      table.FieldByName(column).SetAsString("بن عبد الله");
    }
  }
  // Set after the loop, so that it replaces the "13,25" already given to this column.
  table.FieldByName("NA4").SetAsString("");  // an empty mark leaves the column blank
  table.Post();
  table.Close();

  const auto rows = ParadoxReader(path).ReadRows();
  ASSERT_EQ(rows.size(), 1u) << "the stale rows are gone";
  EXPECT_EQ(rows[0].Text("class"), "3");
  EXPECT_EQ(rows[0].Text("date_nais"), "2010-09-05");
  // Column lookup ignores case, so both spellings must find the mark.
  EXPECT_EQ(rows[0].Text("Na3"), "13.25");
  EXPECT_EQ(rows[0].Text("NA3"), "13.25");
  EXPECT_EQ(rows[0].Text("NA4"), std::nullopt);
  EXPECT_EQ(rows[0].Text("EX13"), "13.25");
  EXPECT_EQ(rows[0].Text("nom francais"), "بن عبد الله");
  EXPECT_EQ(rows[0].Text("DECISION"), std::nullopt) << "a column the transfer leaves alone stays blank";
}

// The keyed sample: primary key CODE_E under the ascii sort order, its index
// beside it in step with the stale rows; made again without a key, the index
// goes.
TEST(SampleTarget, KeyedOnTheStudentCodeWithItsIndex) {
  TempDir dir;
  const std::string path = dir.File("ELEVE.DB");
  const std::string index = dir.File("ELEVE.PX");
  WriteSampleTarget(path, {.keyed = true, .staleRows = 30, .seed = 2});
  const ParadoxReader reader(path);
  EXPECT_EQ(reader.Header().primaryKeyFields, 1);
  EXPECT_EQ(reader.Header().fileType, 0);
  EXPECT_EQ(reader.Header().sortOrder, "ascii");
  EXPECT_EQ(reader.Header().codePage, 1256);
  // The key is the first column, which is why row[0] in pxlib's rows below is the student code.
  EXPECT_EQ(reader.FieldNames().front(), "CODE_E");

  const auto px = ParadoxPrimaryIndex::Load(index);
  const auto data = ParadoxIndexTableFile::Load(path);
  EXPECT_EQ(px.KeyLength(), 20);
  EXPECT_EQ(px.header[0x58], 1) << "the key field's type";
  EXPECT_EQ(px.header[0x59], 20) << "the key field's width";
  EXPECT_EQ(px.version, 12);
  // The index carries a value worked out from the table's change count and sort order, so an index
  // left behind by a later change to the table would not match.
  EXPECT_EQ(px.tableChangeTie, ParadoxIndexTableTie(data.header.ChangeCount(), data.header.SortOrderCode()));
  const auto entries = px.DataBlockEntries();
  const auto blocks = data.IndexedBlocks();
  ASSERT_EQ(entries.size(), blocks.size());
  // 30 rows fill blocks of 14, 14 and 2. With a single block the loop below could not show that
  // the entries follow the order of the blocks.
  ASSERT_GT(blocks.size(), 1u) << "30 rows take three blocks of 14";
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].block, blocks[i].number);
    EXPECT_EQ(entries[i].count, blocks[i].recordCount);
    EXPECT_EQ(entries[i].key, blocks[i].firstKey);
  }

  PxlibTable pxlib(path);
  const auto rows = pxlib.Rows();
  ASSERT_EQ(rows.size(), 30u);
  std::vector<std::string> codes;
  // A blank code becomes an empty string, so two blank codes would fail the uniqueness check.
  for (const auto& row : rows) codes.push_back(row[0].value_or(""));
  EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
  // Sorting alone lets equal neighbours pass; the set drops duplicates, so equal sizes prove that
  // each key occurs once.
  EXPECT_EQ(std::set<std::string>(codes.begin(), codes.end()).size(), codes.size());

  // Written over the same path while ELEVE.PX still lies beside it, so the writer itself has to
  // remove the old index.
  WriteSampleTarget(path, {.keyed = false, .staleRows = 3, .seed = 2});
  EXPECT_FALSE(std::filesystem::exists(index)) << "an unkeyed table has no index";
  EXPECT_EQ(ParadoxReader(path).Header().primaryKeyFields, 0);
}

}  // namespace

}  // namespace eleve
