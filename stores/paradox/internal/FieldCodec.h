#pragma once
// How one column's value sits in a Paradox record: reading it as text and
// setting it from text or an integer with the field layer's conversion rules
// and failure texts. Numbers are stored high byte first with the sign bit
// flipped, so a record of zero bytes is a record of blank values.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "paradox/internal/CodePage.h"
#include "paradox/ParadoxFormat.h"
#include "common/RegionalSettings.h"

namespace eleve {

class FieldCodec {
 public:
  // displayName: the column's name as the table defines it, in UTF-8, used in failure texts.
  FieldCodec(const ParadoxField& field, std::string displayName, const CodePage& codePage);

  const std::string& Name() const { return name_; }
  const ParadoxField& Field() const { return field_; }

  bool IsBlank(const uint8_t* record) const;
  void Clear(uint8_t* record) const;

  // The value as text (nullopt when blank): alpha in UTF-8, numbers and money
  // in the general 15-digit format with '.', whole numbers as decimal digits,
  // dates yyyy-MM-dd, times HH:mm:ss[.zzz], timestamps "yyyy-MM-dd HH:mm:ss[.zzz]",
  // logical "true"/"false", BCD with all its decimals, bytes in hexadecimal,
  // memos their part held in the record.
  std::optional<std::string> Text(const uint8_t* record) const;

  // Stores text converted to the column's type (empty text: blank), or fails
  // with the field layer's text naming the column.
  void SetFromString(uint8_t* record, std::string_view text, const RegionalSettings& regional) const;
  void SetFromInteger(uint8_t* record, int32_t value) const;

  // Whole-number columns (short, long, autoincrement): the stored value.
  std::optional<int32_t> Integer(const uint8_t* record) const;
  void StoreInteger(uint8_t* record, int32_t value) const;

 private:
  [[noreturn]] void Fail(std::string_view format, std::string_view value) const;
  void CheckRange(double value, double low, double high) const;
  void StoreDouble(uint8_t* record, double value) const;
  void StoreBcd(uint8_t* record, std::string_view text, char decimalSeparator) const;

  ParadoxField field_;
  std::string name_;
  const CodePage* codePage_;
};

// Day numbers of Paradox dates: day 1 is 1 January of year 1 (proleptic Gregorian).
int32_t ParadoxDayNumber(int year, int month, int day);
void ParadoxCivilDate(int32_t dayNumber, int& year, int& month, int& day);

}  // namespace eleve
