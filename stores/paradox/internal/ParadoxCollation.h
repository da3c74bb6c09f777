#pragma once
// Key order of a keyed Paradox table: how two stored keys compare under the
// table's sort order (its language driver), for the key field types whose
// order we know; anything else is reported as unsupported so that the table
// engine can refuse the table before touching it. A primary key may hold text
// under a sort order other than ascii as long as its values keep to the
// characters that every sort order puts in byte order (digits and the blank).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "paradox/ParadoxFormat.h"

namespace eleve {

struct ParadoxKeyField {
  ParadoxType type = ParadoxType::Alpha;
  int size = 0;  // bytes in a record
};

class ParadoxCollation {
 public:
  // Whole: every value must compare as the BDE compares it (a secondary
  // index, whose values come from any column). ByteOrderText: text fields
  // under another sort order than ascii are accepted, their values limited
  // to the characters that sort as bytes (a primary key whose values the
  // writer knows; see Knows).
  enum class TextOrder { Whole, ByteOrderText };

  // Empty when we reproduce the BDE's key order for this sort order and these
  // key fields; otherwise the reason, in words for the user.
  static std::string UnsupportedReason(std::string_view sortOrderName, uint8_t sortOrderCode,
                                       const std::vector<ParadoxKeyField>& keyFields,
                                       TextOrder textOrder = TextOrder::Whole);

  // Raises DataError with the reason above when the order is not supported.
  ParadoxCollation(std::string_view sortOrderName, uint8_t sortOrderCode, std::vector<ParadoxKeyField> keyFields,
                   TextOrder textOrder = TextOrder::Whole);

  // Negative, zero or positive as stored key a sorts before, with or after b.
  // Both hold the key fields as a record stores them, one after the other.
  int Compare(std::string_view a, std::string_view b) const;
  bool Less(std::string_view a, std::string_view b) const { return Compare(a, b) < 0; }

  int KeyLength() const { return keyLength_; }

  // True when some text key field is under a sort order whose order we know
  // only for the characters that sort as their bytes.
  bool LimitedToByteOrder() const { return limited_; }

  // True when the order of the stored key is known: always unless limited;
  // otherwise when each text key field holds only digits and blanks before
  // its zero padding. Compare is right for any two keys that pass.
  bool Knows(std::string_view key) const;

  // The characters whose place every Paradox sort order shares with byte
  // order: the digits and the blank (the zero padding sorts first in all).
  static bool SortsAsByte(uint8_t c) { return c == ' ' || (c >= '0' && c <= '9'); }

 private:
  std::vector<ParadoxKeyField> keyFields_;
  int keyLength_ = 0;
  bool limited_ = false;
};

}  // namespace eleve
