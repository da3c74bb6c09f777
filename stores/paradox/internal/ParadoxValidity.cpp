#include "paradox/internal/ParadoxValidity.h"

#include <cctype>

#include "common/AsciiCase.h"
#include "common/DataError.h"
#include "paradox/internal/ParadoxFile.h"
#include "common/Coding.h"

namespace eleve {

namespace {

[[noreturn]] void Bad(const std::string& name, const std::string& why) {
  throw DataError("The validity file '" + name + "' cannot be used: " + why);
}

// Layout of the kinds we read: a fixed header, one entry per field with
// checks from kBodyStart on, then (after any referential integrity part) the
// footer with the table's field list.
constexpr size_t kCountAt = 0x02;
constexpr size_t kStampAt = 0x03;
constexpr size_t kFooterAt = 0x09;
constexpr size_t kIntegrityAt = 0x0D;
constexpr size_t kBodyStart = 0x35;
constexpr size_t kEntrySize = 0x1C;
constexpr size_t kLookupNameSize = 80;
constexpr size_t kTableNameSize = 79;

std::string Zstring(const std::string& b, size_t at, size_t limit) {
  const size_t end = b.find('\0', at);
  return b.substr(at, std::min(end, limit) - at);
}

}  // namespace

uint8_t ParadoxValidity::TableChangeCount(const std::string& bytes) {
  if (bytes.empty()) throw DataError("The validity file is empty");
  return static_cast<uint8_t>(bytes[0]);
}

void ParadoxValidity::SetTableChangeCount(std::string& bytes, uint8_t count) {
  if (bytes.empty()) throw DataError("The validity file is empty");
  bytes[0] = static_cast<char>(count);
}

ParadoxValidity ParadoxValidity::Load(const std::string& path) {
  return Parse(ParadoxFile(path, ParadoxFile::Mode::Read).ReadAll(), path);
}

ParadoxValidity ParadoxValidity::Parse(const std::string& b, const std::string& name) {
  if (b.size() < kBodyStart) Bad(name, "it is cut short");
  ParadoxValidity v;
  v.tableChangeCount = static_cast<uint8_t>(b[0]);
  v.version = static_cast<uint8_t>(b[1]);
  if (v.version != 9 && v.version != 11) Bad(name, "its kind (" + std::to_string(v.version) + ") is not known");
  const int entries = static_cast<uint8_t>(b[kCountAt]);
  v.stamp = ReadLong(b, kStampAt);
  const size_t footer = ReadLong(b, kFooterAt);
  const size_t integrity = ReadLong(b, kIntegrityAt);
  const size_t bodyEnd = integrity != 0 ? integrity : footer;
  if (footer + 6 > b.size() || bodyEnd > footer || bodyEnd < kBodyStart) Bad(name, "its parts do not add up");

  // Footer: field count, key field count, a word we do not know, the field
  // numbers, type and size of every field, the table's name, the field names.
  const int fieldCount = ReadWord(b, footer);
  v.keyFieldCount = ReadWord(b, footer + 2);
  size_t at = footer + 6 + 2u * fieldCount;
  if (fieldCount == 0 || at + 2u * fieldCount + kTableNameSize > b.size()) Bad(name, "its field list is cut short");
  for (int i = 0; i < fieldCount; ++i) {
    ParadoxFieldValidity f;
    f.fieldNumber = i + 1;
    f.fieldType = static_cast<ParadoxType>(b[at + 2 * i]);
    f.fieldSize = static_cast<uint8_t>(b[at + 2 * i + 1]);
    v.fields.push_back(std::move(f));
  }
  at += 2u * fieldCount;
  v.tableName = Zstring(b, at, at + kTableNameSize);
  at += kTableNameSize;
  for (auto& f : v.fields) {
    const size_t end = b.find('\0', at);
    if (end == std::string::npos) Bad(name, "its field names are cut short");
    f.fieldName = b.substr(at, end - at);
    at = end + 1;
  }

  // Entries: field index, picture length, required flag, lookup kind, then
  // markers for lookup, (unknown), minimum, maximum, default and picture;
  // the values of the marked ones follow the entry in that order.
  at = kBodyStart;
  for (int e = 0; e < entries; ++e) {
    if (at + kEntrySize > bodyEnd) Bad(name, "an entry runs past its part");
    const size_t index = static_cast<uint8_t>(b[at]);
    if (index >= v.fields.size()) Bad(name, "an entry names a field the table does not have");
    ParadoxFieldValidity& f = v.fields[index];
    const size_t pictureLength = static_cast<uint8_t>(b[at + 1]);
    f.required = b[at + 2] != 0;
    f.lookupKind = static_cast<uint8_t>(b[at + 3]);
    const bool hasLookup = ReadLong(b, at + 0x04) != 0;
    const bool hasMinimum = ReadLong(b, at + 0x0C) != 0;
    const bool hasMaximum = ReadLong(b, at + 0x10) != 0;
    const bool hasDefault = ReadLong(b, at + 0x14) != 0;
    const bool hasPicture = ReadLong(b, at + 0x18) != 0;
    at += kEntrySize;
    auto take = [&](size_t size) {
      if (at + size > bodyEnd) Bad(name, "a value runs past its part");
      std::string value = b.substr(at, size);
      at += size;
      return value;
    };
    if (hasLookup) {
      const std::string lookup = take(kLookupNameSize);
      f.lookupTable = lookup.substr(0, lookup.find('\0'));
    }
    if (hasMinimum) f.minimum = take(f.fieldSize);
    if (hasMaximum) f.maximum = take(f.fieldSize);
    if (hasDefault) f.defaultValue = take(f.fieldSize);
    if (hasPicture) {
      const std::string picture = take(pictureLength);
      f.picture = picture.substr(0, picture.find('\0'));
    }
  }
  if (at != bodyEnd) Bad(name, "its entries do not fill their part");
  return v;
}

const ParadoxFieldValidity* ParadoxValidity::Field(int fieldNumber) const {
  if (fieldNumber < 1 || fieldNumber > static_cast<int>(fields.size())) return nullptr;
  return &fields[fieldNumber - 1];
}

const ParadoxFieldValidity* ParadoxValidity::Field(std::string_view name) const {
  for (const auto& f : fields) {
    if (SameIgnoringAsciiCase(f.fieldName, name)) return &f;
  }
  return nullptr;
}

}  // namespace eleve
