#pragma once
// A table's validity file (.VAL): per field whether it is required, its
// default, minimum and maximum (as the record stores them), its picture and
// its lookup table, plus the table change count that ties the file to its .DB.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "paradox/ParadoxFormat.h"

namespace eleve {

struct ParadoxFieldValidity {
  int fieldNumber = 0;   // 1 for the table's first field
  std::string fieldName;
  ParadoxType fieldType = ParadoxType::Alpha;
  uint8_t fieldSize = 0;
  bool required = false;
  // Values in the field's stored form (the bytes a record holds for it).
  std::optional<std::string> minimum;
  std::optional<std::string> maximum;
  std::optional<std::string> defaultValue;
  std::string picture;      // empty when the field has none
  std::string lookupTable;  // file name of the lookup table, empty when none
  uint8_t lookupKind = 0;   // how the lookup fills and helps, as stored

  bool HasChecks() const {
    return required || minimum || maximum || defaultValue || !picture.empty() || !lookupTable.empty();
  }
};

class ParadoxValidity {
 public:
  // Reads a validity file of the kinds Paradox 4, 5 and 7 write (versions 9
  // and 11). Raises DataError for other kinds and for a file that does not add
  // up, so a table whose checks we cannot know is refused rather than guessed.
  static ParadoxValidity Load(const std::string& path);
  static ParadoxValidity Parse(const std::string& bytes, const std::string& name);

  // The first byte of every kind of validity file: the table's change count
  // (data file header byte 0x2E) when the validity file was last written.
  static uint8_t TableChangeCount(const std::string& bytes);
  static void SetTableChangeCount(std::string& bytes, uint8_t count);

  uint8_t tableChangeCount = 0;
  uint8_t version = 0;
  uint32_t stamp = 0;          // when it was written (DOS or Unix time, by version)
  int keyFieldCount = 0;
  std::string tableName;       // the table's name when the file was written
  std::vector<ParadoxFieldValidity> fields;  // every field of the table, in order

  // nullptr when there is no such field.
  const ParadoxFieldValidity* Field(int fieldNumber) const;
  const ParadoxFieldValidity* Field(std::string_view name) const;  // without regard to case
};

}  // namespace eleve
