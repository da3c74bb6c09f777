#include "paradox/ParadoxReader.h"

#include <algorithm>

#include "common/AsciiCase.h"
#include "paradox/internal/CodePage.h"
#include "common/DataError.h"
#include "paradox/internal/FieldCodec.h"
#include "paradox/internal/ParadoxFile.h"

namespace eleve {

bool SameColumnName(std::string_view a, std::string_view b) { return SameIgnoringAsciiCase(a, b); }

ParadoxRow::ParadoxRow(std::shared_ptr<const std::vector<std::string>> names, std::vector<std::optional<std::string>> values)
    : names_(std::move(names)), values_(std::move(values)) {}

std::optional<std::string> ParadoxRow::Text(std::string_view column) const {
  for (size_t i = 0; i < names_->size(); ++i)
    if (SameColumnName((*names_)[i], column)) return values_[i];
  throw DataError("Field '" + std::string(column) + "' not found");
}

ParadoxReader::ParadoxReader(const std::string& path) : path_(path) {
  ParadoxFile file(path, ParadoxFile::Mode::Read);
  header_ = ReadParadoxHeader(file);
  if (header_.encrypted) throw DataError("The table " + path + " is protected by a password");
}

std::vector<std::string> ParadoxReader::FieldNames() const {
  const CodePage codePage(header_.codePage, header_.sortOrder);
  std::vector<std::string> names;
  for (const auto& field : header_.fields) names.push_back(codePage.ToUtf8(field.name));
  return names;
}

int ParadoxReader::RecordCount() const { return header_.numRecords; }

std::vector<ParadoxRow> ParadoxReader::ReadRows() const {
  ParadoxFile file(path_, ParadoxFile::Mode::Read);
  const ParadoxHeader header = ReadParadoxHeader(file);  // as it is now
  const CodePage codePage(header.codePage, header.sortOrder);
  auto names = std::make_shared<const std::vector<std::string>>(FieldNames());
  std::vector<FieldCodec> codecs;
  for (size_t i = 0; i < header.fields.size(); ++i) codecs.emplace_back(header.fields[i], (*names)[i], codePage);

  std::vector<ParadoxRow> rows;
  rows.reserve(static_cast<size_t>(header.numRecords));
  std::vector<uint8_t> block(static_cast<size_t>(header.blockSize));
  for (const auto& [number, blockHeader] : ReadParadoxBlockChain(file, header, true)) {
    const int count = blockHeader.RecordCount(header.recordSize);
    if (count == 0) continue;
    const size_t used = kParadoxBlockHeaderSize + static_cast<size_t>(count) * header.recordSize;
    file.ReadAt(header.BlockOffset(number), block.data(), used);
    for (int r = 0; r < count; ++r) {
      const uint8_t* record = block.data() + kParadoxBlockHeaderSize + static_cast<size_t>(r) * header.recordSize;
      std::vector<std::optional<std::string>> values;
      values.reserve(codecs.size());
      for (const auto& codec : codecs) values.push_back(codec.Text(record));
      rows.emplace_back(names, std::move(values));
    }
  }
  return rows;
}

}  // namespace eleve
