// The text form of dates, times and timestamps at the ends of what a record
// can hold: a damaged or hostile table may carry any bytes there, and reading
// it must give text, never overflow or throw.

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "paradox/internal/CodePage.h"
#include "paradox/internal/FieldCodec.h"

namespace eleve {

namespace {

struct RawValue {
  const char* what;
  ParadoxType type;
  std::vector<uint8_t> bytes;  // as the record holds them
  const char* text;
};

// A four-byte whole number as a record holds it: high byte first, sign bit flipped.
std::vector<uint8_t> Stored32(int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value) ^ 0x80000000u;
  return {uint8_t(bits >> 24), uint8_t(bits >> 16), uint8_t(bits >> 8), uint8_t(bits)};
}

// A double as a record holds it: high byte first, sign bit flipped for a
// positive value, every bit flipped for a negative one.
std::vector<uint8_t> StoredDouble(double value) {
  uint64_t bits = std::bit_cast<uint64_t>(value);
  bits = (bits >> 63) ? ~bits : bits ^ (uint64_t{1} << 63);
  std::vector<uint8_t> out;
  for (int shift = 56; shift >= 0; shift -= 8) out.push_back(uint8_t(bits >> shift));
  return out;
}

class ExtremeValues : public ::testing::TestWithParam<RawValue> {};

TEST_P(ExtremeValues, ReadAsText) {
  const RawValue& c = GetParam();
  ParadoxField field;
  field.name = "V";
  field.type = c.type;
  field.size = static_cast<int>(c.bytes.size());
  const CodePage codePage(1252);
  const FieldCodec codec(field, "V", codePage);
  EXPECT_EQ(codec.Text(c.bytes.data()), std::optional<std::string>(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ExtremeValues,
    ::testing::Values(RawValue{"first day", ParadoxType::Date, Stored32(1), "0001-01-01"},
                      RawValue{"last day a record holds", ParadoxType::Date, Stored32(INT32_MAX), "5879611-07-11"},
                      RawValue{"first day a record holds", ParadoxType::Date, Stored32(INT32_MIN + 1),
                               "-5879610-06-23"},
                      RawValue{"time before midnight", ParadoxType::Time, Stored32(-5), "-00:00:00.005"},
                      RawValue{"most negative time", ParadoxType::Time, Stored32(INT32_MIN + 1), "-596:31:23.647"},
                      RawValue{"timestamp a millisecond before day 0", ParadoxType::Timestamp, StoredDouble(-1.0),
                               "0000-12-30 23:59:59.999"},
                      RawValue{"timestamp of the first day", ParadoxType::Timestamp,
                               StoredDouble(86400000.0 + 3723004.0), "0001-01-01 01:02:03.004"}),
    [](const auto& info) {
      std::string name;
      for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

}  // namespace

}  // namespace eleve
