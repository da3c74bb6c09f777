#include "paradox/internal/ParadoxCollation.h"

#include <cstring>

#include "common/DataError.h"

namespace eleve {

namespace {

// Types stored high byte first with the sign bit flipped (negative numbers
// wholly complemented) and blank as all zeros: their bytes compare as their
// values do, blank first, whatever the sort order.
bool StoredInValueOrder(ParadoxType type) {
  switch (type) {
    case ParadoxType::Date:
    case ParadoxType::Short:
    case ParadoxType::Long:
    case ParadoxType::Money:
    case ParadoxType::Number:
    case ParadoxType::Logical:
    case ParadoxType::Time:
    case ParadoxType::Timestamp:
    case ParadoxType::AutoIncrement:
      return true;
    default:
      return false;
  }
}

// The sort order of the ascii language driver, and of tables too old to name
// one: alpha values compare byte by byte in the table's code page, the zero
// padding putting a shorter value first.
bool IsAsciiOrder(std::string_view name, uint8_t code) {
  return code == 0 && (name.empty() || name == "ascii");
}

}  // namespace

std::string ParadoxCollation::UnsupportedReason(std::string_view sortOrderName, uint8_t sortOrderCode,
                                                const std::vector<ParadoxKeyField>& keyFields, TextOrder textOrder) {
  if (keyFields.empty()) return "the table has no key fields";
  for (const auto& field : keyFields) {
    if (field.type == ParadoxType::Alpha) {
      if (textOrder == TextOrder::Whole && !IsAsciiOrder(sortOrderName, sortOrderCode))
        return "the key order of text under the sort order '" + std::string(sortOrderName) + "' is not known";
    } else if (!StoredInValueOrder(field.type)) {
      return "the key order of field type " + std::to_string(static_cast<int>(field.type)) + " is not known";
    }
  }
  return "";
}

ParadoxCollation::ParadoxCollation(std::string_view sortOrderName, uint8_t sortOrderCode,
                                   std::vector<ParadoxKeyField> keyFields, TextOrder textOrder)
    : keyFields_(std::move(keyFields)) {
  const std::string why = UnsupportedReason(sortOrderName, sortOrderCode, keyFields_, textOrder);
  if (!why.empty()) throw DataError("The table's key order cannot be kept: " + why);
  for (const auto& field : keyFields_) {
    keyLength_ += field.size;
    if (field.type == ParadoxType::Alpha && !IsAsciiOrder(sortOrderName, sortOrderCode)) limited_ = true;
  }
}

bool ParadoxCollation::Knows(std::string_view key) const {
  if (!limited_) return true;
  if (static_cast<int>(key.size()) < keyLength_) return false;
  size_t at = 0;
  for (const auto& field : keyFields_) {
    if (field.type == ParadoxType::Alpha) {
      bool padding = false;
      for (size_t i = at; i < at + field.size; ++i) {
        const auto c = static_cast<uint8_t>(key[i]);
        if (c == 0) {
          padding = true;
        } else if (padding || !SortsAsByte(c)) {
          return false;
        }
      }
    }
    at += field.size;
  }
  return true;
}

int ParadoxCollation::Compare(std::string_view a, std::string_view b) const {
  if (static_cast<int>(a.size()) < keyLength_ || static_cast<int>(b.size()) < keyLength_)
    throw DataError("A key is shorter than the table's key fields");
  // Every supported field compares as unsigned bytes, and the fields have
  // fixed widths, so the whole key compares field by field this way.
  const int c = std::memcmp(a.data(), b.data(), static_cast<size_t>(keyLength_));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace eleve
