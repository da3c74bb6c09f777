#pragma once
// Key order of a keyed Paradox table: how two stored keys compare under the
// table's sort order (its language driver), for the key field types whose
// order we know; anything else is reported as unsupported so that the table
// engine can refuse the table before touching it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ParadoxKeyField {
  uint8_t type = 0;  // field type code of the table header
  uint8_t size = 0;  // bytes in a record
};

class ParadoxCollation {
 public:
  // Empty when we reproduce the BDE's key order for this sort order and these
  // key fields; otherwise the reason, in words for the user.
  static std::string UnsupportedReason(std::string_view sortOrderName, uint8_t sortOrderCode,
                                       const std::vector<ParadoxKeyField>& keyFields);

  // Raises DataError with the reason above when the order is not supported.
  ParadoxCollation(std::string_view sortOrderName, uint8_t sortOrderCode, std::vector<ParadoxKeyField> keyFields);

  // Negative, zero or positive as stored key a sorts before, with or after b.
  // Both hold the key fields as a record stores them, one after the other.
  int Compare(std::string_view a, std::string_view b) const;
  bool Less(std::string_view a, std::string_view b) const { return Compare(a, b) < 0; }

  int KeyLength() const { return keyLength_; }

 private:
  std::vector<ParadoxKeyField> keyFields_;
  int keyLength_ = 0;
};
