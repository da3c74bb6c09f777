#include "StudentSecondaryIndexes.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/AsciiCase.h"
#include "common/DataError.h"
#include "paradox/ParadoxCreate.h"
#include "paradox/ParadoxFormat.h"
#include "paradox/ParadoxReader.h"
#include "paradox/ParadoxTable.h"

namespace eleve {

namespace fs = std::filesystem;

namespace {

constexpr char kNumberedRecordFile = 5;  // .Xnn of a keyed table
constexpr char kNumberedIndexFile = 4;   // .Ynn
constexpr int kFirstIndexedField = 0x15;  // a record file's byte naming its indexed column

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Store(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out.flush()) throw DataError("Cannot write " + path.string());
}

ParadoxFieldSpec SpecOf(const ParadoxField& field) {
  const bool sized = field.type == ParadoxType::Alpha || field.type == ParadoxType::Bytes;
  return {field.name, field.type, sized ? field.size : field.type == ParadoxType::Bcd ? field.decimals : 0};
}

}  // namespace

void AddSecondaryIndexes(const std::string& path, const std::vector<std::string>& columns) {
  const ParadoxHeader header = ParadoxReader(path).Header();
  const fs::path tablePath(path);
  const fs::path primaryPath = fs::path(path).replace_extension(".PX");
  if (header.primaryKeyFields < 1 || !fs::exists(primaryPath)) throw DataError("The table " + path + " is not keyed");
  const std::string primary = Bytes(primaryPath);
  for (const std::string& column : columns) {
    int at = -1;
    for (size_t f = 0; f < header.fields.size(); ++f)
      if (SameIgnoringAsciiCase(header.fields[f].name, column)) at = static_cast<int>(f);
    if (at < 0) throw DataError("The table " + path + " has no column " + column);
    if (at + 1 > 99) throw DataError("The column " + column + " has no two-digit number for its index's name");

    // The record file is a table of the indexed column, the key's columns and
    // the number of the block holding the record, keyed on all but the last;
    // the index made beside it is the index over it.
    std::vector<ParadoxFieldSpec> fields = {SpecOf(header.fields[static_cast<size_t>(at)])};
    for (int k = 0; k < header.primaryKeyFields; ++k) fields.push_back(SpecOf(header.fields[static_cast<size_t>(k)]));
    fields.push_back({"Blk Num", ParadoxType::Short, 0});
    ParadoxCreateOptions options;
    options.codePage = header.codePage;
    options.sortOrder = header.sortOrder;
    options.sortOrderId = header.SortOrderCode();
    options.keyFields = static_cast<int>(fields.size()) - 1;
    options.blockSize = header.blockSize;
    options.indexBlockSize = static_cast<uint8_t>(primary.at(ParadoxOffset::MaxTableSize)) * 1024;
    const fs::path made = tablePath.parent_path() / ("made-x" + std::to_string(at + 1));
    fs::create_directories(made);
    CreateParadoxTable((made / tablePath.filename()).string(), fields, options);

    const std::string suffix = (at + 1 < 10 ? "0" : "") + std::to_string(at + 1);
    std::string records = Bytes(made / tablePath.filename());
    records[ParadoxOffset::FileType] = kNumberedRecordFile;
    records[kFirstIndexedField] = static_cast<char>(at + 1);
    // After the field names, one word per field: the indexed column's number in the table.
    const size_t numbers = records.find(std::string("Blk Num\0", 8)) + 8;
    records[numbers] = static_cast<char>((at + 1) & 0xFF);
    records[numbers + 1] = static_cast<char>((at + 1) >> 8);
    // Tied to the table's primary index, as the BDE ties them.
    records[ParadoxOffset::IndexTableTie] = static_cast<char>(0xFF);
    records[ParadoxOffset::SecondaryIndexTie] = primary.at(ParadoxOffset::IndexTableTie);
    std::string index = Bytes(fs::path(made / tablePath.filename()).replace_extension(".PX"));
    index[ParadoxOffset::FileType] = kNumberedIndexFile;
    Store(fs::path(path).replace_extension(".X" + suffix), records);
    Store(fs::path(path).replace_extension(".Y" + suffix), index);
    fs::remove_all(made);
  }
  // Our engine's open puts an index out of step with the table's records
  // right: it fills the new ones with the records already there.
  ParadoxTable table;
  table.SetTableName(path);
  table.Open();
  table.Close();
}

}  // namespace eleve
