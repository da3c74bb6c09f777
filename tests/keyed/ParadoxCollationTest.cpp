#include "paradox/internal/ParadoxCollation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "common/DataError.h"
#include "KeyedSamples.h"
#include "paradox/internal/ParadoxIndexTableFile.h"

namespace eleve {

namespace {

std::vector<ParadoxKeyField> KeyFields(const ParadoxIndexTableFile& table) {
  std::vector<ParadoxKeyField> out;
  for (int i = 0; i < table.header.primaryKeyFields; ++i) out.push_back({table.header.fields[i].type, table.header.fields[i].size});
  return out;
}

std::vector<std::string> RecordsInStoredOrder(const ParadoxIndexTableFile& table) {
  std::vector<std::string> out;
  for (const auto& block : table.blocks) out.insert(out.end(), block.records.begin(), block.records.end());
  return out;
}

// Keyed samples whose key order we cannot reproduce: text keys under sort
// orders other than ascii. Their records happen to hold only characters whose
// order agrees with ascii, so they cannot teach us those orders.
const std::vector<std::string> kUnsupported = {"db/AREACODES.DB", "db/HERCULES.DB", "db/SERVER.DB"};

TEST(KeyOrder, OurComparisonPutsEverySampleInTheOrderTheBdeStoredIt) {
  SKIP_WITHOUT_SAMPLES();
  std::mt19937 random(20261217);
  std::vector<std::string> unsupported;
  int checked = 0;
  for (const auto& sample : KeyedSampleTables()) {
    SCOPED_TRACE(sample);
    TempDir dir;
    const auto table = ParadoxIndexTableFile::Load(CopyFamily(sample, dir));
    const auto fields = KeyFields(table);
    if (!ParadoxCollation::UnsupportedReason(table.SortOrderName(), table.header.SortOrderCode(), fields).empty()) {
      unsupported.push_back(sample);
      EXPECT_THROW(ParadoxCollation(table.SortOrderName(), table.header.SortOrderCode(), fields), DataError);
      // Byte order agrees with theirs, so these samples cannot tell the two apart.
      const ParadoxCollation bytes("ascii", 0, fields);
      const auto stored = RecordsInStoredOrder(table);
      for (size_t i = 1; i < stored.size(); ++i) EXPECT_LT(bytes.Compare(stored[i - 1], stored[i]), 0);
      continue;
    }
    const ParadoxCollation collation(table.SortOrderName(), table.header.SortOrderCode(), fields);
    const auto stored = RecordsInStoredOrder(table);
    for (size_t i = 1; i < stored.size(); ++i)
      EXPECT_LT(collation.Compare(stored[i - 1], stored[i]), 0) << "records " << i - 1 << " and " << i;
    auto shuffled = stored;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    std::sort(shuffled.begin(), shuffled.end(),
              [&](const std::string& a, const std::string& b) { return collation.Less(a, b); });
    EXPECT_TRUE(shuffled == stored);
    if (!stored.empty()) ++checked;
  }
  EXPECT_EQ(unsupported, kUnsupported);
  EXPECT_GE(checked, 20);
}

struct SupportCase {
  const char* sortOrder;
  uint8_t code;
  std::vector<ParadoxType> keyTypes;
  bool supported;
};

TEST(KeyOrder, SupportDependsOnSortOrderForTextKeysOnly) {
  const SupportCase cases[] = {
      {"ascii", 0x00, {ParadoxType::Alpha}, true},
      {"", 0x00, {ParadoxType::Alpha, ParadoxType::Short}, true},          // tables too old to name a sort order
      {"ANSII850", 0x11, {ParadoxType::Alpha}, false},
      {"ANSII850", 0x11, {ParadoxType::Long}, true},
      {"ANSII850", 0x11, {ParadoxType::AutoIncrement}, true},
      {"china", 0x03, {ParadoxType::Long}, true},
      {"DBWINUS0", 0x4C, {ParadoxType::Alpha}, false},
      {"ANSIINTL", 0x11, {ParadoxType::Date, ParadoxType::Alpha}, false},  // one text field is enough to refuse
      {"ascii", 0x00, {ParadoxType::Number, ParadoxType::Date, ParadoxType::Money}, true},
      {"ascii", 0x00, {ParadoxType::Bcd}, false},           // BCD: order of its bytes unknown
      {"ascii", 0x00, {ParadoxType::Bytes}, false},           // bytes
      {"ascii", 0x00, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.sortOrder) + " " + std::to_string(c.keyTypes.size()));
    std::vector<ParadoxKeyField> fields;
    for (const auto type : c.keyTypes) fields.push_back({type, 4});
    const std::string why = ParadoxCollation::UnsupportedReason(c.sortOrder, c.code, fields);
    EXPECT_EQ(why.empty(), c.supported) << why;
  }
}

TEST(KeyOrder, FieldsCompareInKeyOrderAndShorterTextFirst) {
  // A key of an alpha field of 4 and a short; values as a record stores them.
  const ParadoxCollation collation("ascii", 0, {{ParadoxType::Alpha, 4}, {ParadoxType::Short, 2}});
  const struct {
    std::string a;
    std::string b;
    int expected;
  } cases[] = {
      {std::string("AB\0\0\x80\x05", 6), std::string("AB\0\0\x80\x05", 6), 0},
      {std::string("AB\0\0\x80\x05", 6), std::string("ABC\0\x80\x01", 6), -1},  // shorter text first
      {std::string("B\0\0\0\x80\x01", 6), std::string("AZZZ\x80\x01", 6), 1},   // first field decides
      {std::string("AB\0\0\x7F\xFF", 6), std::string("AB\0\0\x80\x00", 6), -1}, // -1 before 0
      {std::string("AB\0\0\0\0", 6), std::string("AB\0\0\x7F\xFF", 6), -1},     // blank first
  };
  for (const auto& c : cases) {
    EXPECT_EQ(collation.Compare(c.a, c.b), c.expected);
    EXPECT_EQ(collation.Compare(c.b, c.a), -c.expected);
  }
  EXPECT_THROW(collation.Compare("AB", "AB"), DataError);
}

// Every keyed sample whose key holds text, under each sort order they carry:
// wherever two neighbouring records first differ at a digit, a blank or the
// zero padding on both sides, the record stored first holds the smaller byte.
// This is what lets a text key under any sort order be kept for values made
// of digits (and blanks): such neighbours show under every order.
TEST(KeyOrder, DigitsAndPaddingSortAsBytesUnderEverySampleSortOrder) {
  SKIP_WITHOUT_SAMPLES();
  std::map<std::string, int> neighbours;  // by sort order name
  for (const auto& sample : KeyedSampleTables()) {
    SCOPED_TRACE(sample);
    TempDir dir;
    const auto table = ParadoxIndexTableFile::Load(CopyFamily(sample, dir));
    std::vector<bool> isText;  // for each byte of the key
    for (const auto& field : KeyFields(table)) isText.insert(isText.end(), field.size, field.type == ParadoxType::Alpha);
    if (std::find(isText.begin(), isText.end(), true) == isText.end()) continue;
    int& shown = neighbours[table.SortOrderName().empty() ? "ascii" : table.SortOrderName()];
    const auto stored = RecordsInStoredOrder(table);
    for (size_t i = 1; i < stored.size(); ++i) {
      size_t at = 0;
      while (at < isText.size() && stored[i - 1][at] == stored[i][at]) ++at;
      if (at == isText.size() || !isText[at]) continue;
      const auto a = static_cast<uint8_t>(stored[i - 1][at]);
      const auto b = static_cast<uint8_t>(stored[i][at]);
      if ((a == 0 || ParadoxCollation::SortsAsByte(a)) && (b == 0 || ParadoxCollation::SortsAsByte(b))) {
        EXPECT_LT(a, b) << "records " << i - 1 << " and " << i;
        ++shown;
      }
    }
  }
  for (const auto& [order, shown] : neighbours) EXPECT_GT(shown, 0) << order;
  EXPECT_TRUE(neighbours.count("ANSII850") && neighbours.count("DBWINUS0"));
}

// A primary key's text under another sort order than ascii: accepted, its
// values limited to digits and blanks before the zero padding.
TEST(KeyOrder, TextKeysUnderOtherSortOrdersKeepDigitsAndBlanksOnly) {
  const struct {
    const char* sortOrder;
    uint8_t code;
    std::string value;  // an alpha field of 6, as a record stores it
    bool known;
  } cases[] = {
      {"ANSII850", 0x11, std::string("310001", 6), true},
      {"ANSII850", 0x11, std::string("31 001", 6), true},
      {"ANSII850", 0x11, std::string("0001\0\0", 6), true},
      {"ANSII850", 0x11, std::string(6, '\0'), true},            // blank
      {"DBWINUS0", 0x4C, std::string("123456", 6), true},
      {"ANSII850", 0x11, std::string("31A001", 6), false},
      {"DBWINUS0", 0x4C, std::string("31a001", 6), false},
      {"ANSII850", 0x11, std::string("31-001", 6), false},
      {"ANSII850", 0x11, std::string("31\xD9\x01\0\0", 6), false},  // an Arabic letter
      {"ANSII850", 0x11, std::string("31\0\x30\0\0", 6), false},    // a digit after the padding
      {"ascii", 0x00, std::string("31A001", 6), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.sortOrder) + " " + c.value);
    // A text field and a short, as in a key of two fields.
    const std::vector<ParadoxKeyField> fields = {{ParadoxType::Alpha, 6}, {ParadoxType::Short, 2}};
    EXPECT_EQ(ParadoxCollation::UnsupportedReason(c.sortOrder, c.code, fields,
                                                  ParadoxCollation::TextOrder::ByteOrderText),
              "");
    const ParadoxCollation collation(c.sortOrder, c.code, fields, ParadoxCollation::TextOrder::ByteOrderText);
    EXPECT_EQ(collation.LimitedToByteOrder(), c.code != 0);
    EXPECT_EQ(collation.Knows(c.value + "\x80\x05"), c.known);
  }
  // A field type whose order we do not know stays refused.
  EXPECT_NE(ParadoxCollation::UnsupportedReason("ANSII850", 0x11, {{ParadoxType::Bcd, 4}}, ParadoxCollation::TextOrder::ByteOrderText),
            "");
}

}  // namespace

}  // namespace eleve
