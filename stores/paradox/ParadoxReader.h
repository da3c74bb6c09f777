#pragma once
// Reads a whole Paradox data table (.DB) without changing it: its header, its
// column names and every record in the order of the block chain, each value
// as text. Used by tests and the demo to check what the engine wrote.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "paradox/ParadoxFormat.h"

namespace eleve {

class ParadoxRow {
 public:
  // nullopt for a blank (NULL) value; otherwise UTF-8 text: alpha decoded from
  // the table's code page, numbers/money in the general 15-digit format with
  // '.', short/long/autoincrement as decimal digits, dates as yyyy-MM-dd,
  // logical "true"/"false" (see FieldCodec::Text for the other types).
  // The column is found without regard to case; an unknown one is a DataError.
  std::optional<std::string> Text(std::string_view column) const;

  // The values in column order.
  const std::vector<std::optional<std::string>>& Values() const { return values_; }

  ParadoxRow(std::shared_ptr<const std::vector<std::string>> names, std::vector<std::optional<std::string>> values);

 private:
  std::shared_ptr<const std::vector<std::string>> names_;
  std::vector<std::optional<std::string>> values_;
};

class ParadoxReader {
 public:
  explicit ParadoxReader(const std::string& path);  // DataError when it is no readable table

  std::vector<std::string> FieldNames() const;  // UTF-8, as the table spells them
  int RecordCount() const;
  std::vector<ParadoxRow> ReadRows() const;

  const ParadoxHeader& Header() const { return header_; }

 private:
  std::string path_;
  ParadoxHeader header_;
};

// Case-insensitive (ASCII letters) comparison of column names.
bool SameColumnName(std::string_view a, std::string_view b);

}  // namespace eleve
