/*
 * Builds four Paradox tables in a folder and returns each as bytes in memory, together with its
 * index file if there is one. Two tables are created empty and filled through ParadoxTable; the
 * other two come ready filled from WriteSampleTarget. Collect then reads the files back, so a
 * table filled here is closed before it is collected.
 */
#include "EngineTables.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "common/DataError.h"
#include "paradox/ParadoxCreate.h"
#include "paradox/ParadoxTable.h"
#include "common/RegionalSettings.h"
#include "SampleTarget.h"
#include "SampleTargetLayout.h"

namespace eleve {

namespace {

// Every type the engine creates; the blob kinds keep a few bytes in the record.
const std::vector<ParadoxFieldSpec> kEveryType = {
    {"Name", ParadoxType::Alpha, 12}, {"Born", ParadoxType::Date, 0},   {"Small", ParadoxType::Short, 0},  {"Whole", ParadoxType::Long, 0},  {"Price", ParadoxType::Money, 0},
    {"Mark", ParadoxType::Number, 0},  {"Passed", ParadoxType::Logical, 0}, {"At", ParadoxType::Time, 0},     {"Stamp", ParadoxType::Timestamp, 0},  {"Counter", ParadoxType::AutoIncrement, 0},
    {"Exact", ParadoxType::Bcd, 4}, {"Raw", ParadoxType::Bytes, 6},    {"Note", ParadoxType::Memo, 12},  {"Styled", ParadoxType::FormattedMemo, 11}, {"Data", ParadoxType::Blob, 10},
    {"Object", ParadoxType::Ole, 10}, {"Picture", ParadoxType::Graphic, 10},
};

// Values for the columns that take text; the others stay blank.
const std::vector<std::vector<std::pair<std::string, std::string>>> kEveryTypeRows = {
    {{"Name", "أمين"}, {"Born", "01/09/2009"}, {"Small", "-32767"}, {"Whole", "2147483647"}, {"Price", "12.5"},
     {"Mark", "-0.25"}, {"Passed", "true"}, {"At", "23:59:59.999"}, {"Stamp", "31/12/9999 12:00:00"},
     {"Exact", "-12345.6789"}, {"Raw", "00FF10"}},
    {{"Name", "Zoé"}, {"Born", "1/1/1"}, {"Small", "0"}, {"Whole", "-2147483647"}, {"Mark", "1E300"},
     {"Passed", "false"}, {"At", "0:00"}, {"Stamp", "29/02/2000"}, {"Exact", "0"}},
    {},
};

// The record and field counts are stored as the caller gives them, not read from the file, so they
// must change along with the rows written.
EngineTable Collect(const std::string& folder, const std::string& name, int records, int fields) {
  EngineTable table;
  table.name = name;
  table.bytes = ReadWholeFile(folder + "/" + name);
  // For types.db this looks for types.PX beside it; a table without that file keeps the initial
  // value of index.
  const std::string index = std::filesystem::path(folder + "/" + name).replace_extension(".PX").string();
  if (std::filesystem::exists(index)) table.index = ReadWholeFile(index);
  table.records = records;
  table.fields = fields;
  return table;
}

}  // namespace

// Binary mode keeps the bytes exact, where text mode on Windows would translate line ends. An
// empty file gives an empty string; one that cannot be opened throws.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<EngineTable> MakeEngineTables(const std::string& folder) {
  std::vector<EngineTable> tables;
  // The row texts depend on these settings: 31/12/9999 is a date only with the day first, and 12.5
  // needs the point as decimal sign.
  const RegionalSettings settings('.', "dd/MM/yyyy");

  ParadoxCreateOptions typesOptions;
  typesOptions.blockSize = 1024;
  CreateParadoxTable(folder + "/types.db", kEveryType, typesOptions);
  {
    ParadoxTable table;
    table.SetRegionalSettings(settings);
    table.SetTableName(folder + "/types.db");
    table.Open();
    // Four passes over the three rows give 12 records, the product passed to Collect below.
    for (int copy = 0; copy < 4; ++copy) {
      for (const auto& row : kEveryTypeRows) {
        table.Append();
        for (const auto& [column, value] : row) table.FieldByName(column).SetAsString(value);
        // The third row lists no values, so this number, 0 to 3 by pass, is the one column set for
        // it.
        table.FieldByName("Whole").SetAsInteger(copy);  // no row is all blank
        table.Post();
      }
    }
    table.Close();
  }
  tables.push_back(Collect(folder, "types.db", 4 * static_cast<int>(kEveryTypeRows.size()),
                           static_cast<int>(kEveryType.size())));

  // These options serve both sample tables. The staleRows value has to match the count given to
  // Collect: 5 here, 30 for the keyed table.
  SampleTargetOptions sample;
  sample.staleRows = 5;
  WriteSampleTarget(folder + "/eleve.db", sample);
  tables.push_back(Collect(folder, "eleve.db", 5, static_cast<int>(EleveFieldSpecs().size())));
  sample.keyed = true;
  sample.staleRows = 30;
  WriteSampleTarget(folder + "/eleve-keyed.db", sample);
  tables.push_back(Collect(folder, "eleve-keyed.db", 30, static_cast<int>(EleveFieldSpecs().size())));

  // With small blocks the rows must spread out: 400 records of 18 bytes (8 + 2 + 8) are 7200
  // bytes, more than seven blocks of 1024 can hold.
  ParadoxCreateOptions chainOptions;
  chainOptions.blockSize = 1024;
  chainOptions.keyFields = 1;
  chainOptions.sortOrder = "ascii";
  chainOptions.sortOrderId = 0;
  CreateParadoxTable(folder + "/chain.db", {{"Code", ParadoxType::Alpha, 8}, {"Rank", ParadoxType::Short, 0}, {"Mark", ParadoxType::Number, 0}}, chainOptions);
  {
    ParadoxTable table;
    table.SetRegionalSettings(settings);
    table.SetTableName(folder + "/chain.db");
    table.Open();
    for (int row = 0; row < 400; ++row) {
      table.Append();
      // 7919 and 400 share no factor, so the 400 keys are all different yet arrive out of order:
      // rows 0, 1 and 2 give K100000, K100319 and K100238. Each key has 7 characters and fits the
      // 8 of Code.
      table.FieldByName("Code").SetAsString("K" + std::to_string(100000 + (row * 7919) % 400));
      table.FieldByName("Rank").SetAsInteger(row);
      table.FieldByName("Mark").SetAsString(std::to_string(row % 20) + ".5");
      table.Post();
    }
    table.Close();
  }
  tables.push_back(Collect(folder, "chain.db", 400, 3));
  return tables;
}

}  // namespace eleve
