/*
 * Converts one column's value between its bytes in a record and text, and stores whole numbers
 * into it. Reading tests for blank first, then decodes by column type; writing parses and checks
 * the input before it touches the record, so a refused value leaves the old bytes in place. The
 * number formats keep a set top bit for zero and positive values, which separates a stored zero
 * from a blank column of zero bytes. The reading and writing branches of a type mirror each other,
 * so a change to a stored form has to be made in both. Failures leave as DataError.
 */
#include "paradox/internal/FieldCodec.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "common/AsciiCase.h"
#include "common/CivilDays.h"
#include "common/DataError.h"

namespace eleve {

namespace {

constexpr int64_t kMillisecondsPerDay = 86400000;
// Settings that don't depend on the user's region, so numbers read from a record have '.' whatever
// the current separator is. Built once, at the first call.
const RegionalSettings& PointSettings() {
  static const RegionalSettings settings('.', "yyyy-MM-dd");
  return settings;
}

// Fills "%s" and "%g" of a failure text in order.
std::string FillIn(std::string_view format, std::initializer_list<std::string> values) {
  std::string out;
  auto next = values.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    // Either placeholder takes the next value, whatever its letter. Once the values run out,
    // further placeholders are copied as they stand. Inserted values are not scanned again, so a
    // '%' typed by the user comes through unchanged.
    if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == 's' || format[i + 1] == 'g') &&
        next != values.end()) {
      out += *next++;
      ++i;
    } else {
      out.push_back(format[i]);
    }
  }
  return out;
}

// Big-endian whole numbers with the sign bit flipped (blank = all zero).
uint64_t ReadBigEndian(const uint8_t* at, int size) {
  // Only joins the bytes, first byte highest: 80 05 gives 0x8005. Undoing the sign flip is left to
  // the caller, since whole numbers and doubles do it differently. Eight bytes is the most that
  // fits.
  uint64_t value = 0;
  for (int i = 0; i < size; ++i) value = (value << 8) | at[i];
  return value;
}

// Fills from the last byte backwards, so the low byte lands at the end; bits above the given size
// are dropped.
void WriteBigEndian(uint8_t* at, int size, uint64_t value) {
  for (int i = size - 1; i >= 0; --i, value >>= 8) at[i] = static_cast<uint8_t>(value);
}

std::string TwoDigits(int value) {
  std::string out = std::to_string(value);
  return out.size() < 2 ? "0" + out : out;
}

// Hours are not wrapped at 24, so a stored count beyond one day shows as more hours. 3661005 gives
// 01:01:01.005.
std::string FormatTimeOfDay(int64_t milliseconds) {
  // Only a damaged or hostile table holds a time before midnight: shown with
  // a minus sign rather than as digits of negative numbers.
  if (milliseconds < 0) return "-" + FormatTimeOfDay(-milliseconds);
  const int64_t seconds = milliseconds / 1000;
  std::string out = TwoDigits(static_cast<int>(seconds / 3600)) + ":" + TwoDigits(static_cast<int>(seconds / 60 % 60)) +
                    ":" + TwoDigits(static_cast<int>(seconds % 60));
  // The fraction appears only when it is not zero, padded to three digits: 5 milliseconds is
  // ".005", not ".5".
  if (const int64_t rest = milliseconds % 1000; rest != 0) {
    std::string fraction = std::to_string(rest);
    out += "." + std::string(3 - fraction.size(), '0') + fraction;
  }
  return out;
}

// Pads the year to four digits, so day 1 gives 0001-01-01.
std::string FormatDay(int32_t dayNumber) {
  int year = 0, month = 0, day = 0;
  ParadoxCivilDate(dayNumber, year, month, day);
  std::string y = std::to_string(year);
  return std::string(y.size() < 4 ? 4 - y.size() : 0, '0') + y + "-" + TwoDigits(month) + "-" + TwoDigits(day);
}

// "H:mm", "H:mm:ss" or "H:mm:ss.zzz" (blanks around allowed) as milliseconds since midnight.
std::optional<int64_t> ParseTimeOfDay(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  int parts[3] = {0, 0, 0};
  int count = 0;
  size_t i = 0;
  while (count < 3) {
    size_t start = i;
    while (i < text.size() && i - start < 2 && text[i] >= '0' && text[i] <= '9') parts[count] = parts[count] * 10 + (text[i++] - '0');
    // Each part needs at least one digit and takes at most two. This refuses "12:" after its
    // colon, and a third digit as in "123:00" stays unread and fails the final check.
    if (i == start) return std::nullopt;
    ++count;
    if (i < text.size() && text[i] == ':') {
      ++i;
      continue;
    }
    break;
  }
  int milliseconds = 0;
  if (count == 3 && i < text.size() && text[i] == '.') {
    ++i;
    int digits = 0;
    while (i < text.size() && digits < 3 && text[i] >= '0' && text[i] <= '9') {
      milliseconds = milliseconds * 10 + (text[i++] - '0');
      ++digits;
    }
    // A point without digits is refused. Fewer than three digits are scaled up, so ".5" becomes
    // 500 milliseconds and ".05" becomes 50.
    if (digits == 0) return std::nullopt;
    while (digits++ < 3) milliseconds *= 10;
  }
  // Text left over, a lone hour, or a part out of range all fail here; 23:59:59.999 is the latest
  // time accepted, and 24:00 is refused.
  if (i != text.size() || count < 2 || parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return std::nullopt;
  return ((parts[0] * 60LL + parts[1]) * 60 + parts[2]) * 1000 + milliseconds;
}

}  // namespace

namespace {

// Day 1 of a Paradox date is 1 January of year 1, so its day zero is the day before.
constexpr int64_t kParadoxEpoch = DaysFromCivil(0, 12, 31);

}  // namespace

int32_t ParadoxDayNumber(int year, int month, int day) {
  return static_cast<int32_t>(DaysFromCivil(year, month, day) - kParadoxEpoch);
}

// The inverse of ParadoxDayNumber. The sum is made in 64 bits, so an extreme day number from a
// damaged record cannot overflow it.
void ParadoxCivilDate(int32_t dayNumber, int& year, int& month, int& day) {
  const CivilDay civil = CivilFromDays(int64_t{dayNumber} + kParadoxEpoch);
  year = civil.year;
  month = civil.month;
  day = civil.day;
}

// The field description is copied, but only the address of the code page is kept: the code page
// must outlive the codec and stay where it is.
FieldCodec::FieldCodec(const ParadoxField& field, std::string displayName, const CodePage& codePage)
    : field_(field), name_(std::move(displayName)), codePage_(&codePage) {}

// Blank means every byte of the column is zero. A short holding 0 is stored as 80 00, so it does
// not count as blank.
bool FieldCodec::IsBlank(const uint8_t* record) const {
  const uint8_t* at = record + field_.offset;
  return std::all_of(at, at + field_.size, [](uint8_t b) { return b == 0; });
}

void FieldCodec::Clear(uint8_t* record) const { std::memset(record + field_.offset, 0, field_.size); }

// The value fills the first placeholder and the column name the second, so a format passed here
// must name them in that order. Texts that name the column first build their DataError directly.
[[noreturn]] void FieldCodec::Fail(std::string_view format, std::string_view value) const {
  throw DataError(FillIn(format, {std::string(value), name_}));
}

// Both bounds are allowed. The numbers in the message use the current regional settings, unlike
// those Text returns.
void FieldCodec::CheckRange(double value, double low, double high) const {
  if (value >= low && value <= high) return;
  const RegionalSettings& regional = RegionalSettings::Current();
  throw DataError(FillIn("%g is not a valid value for field '%s'. The allowed range is %g to %g",
                         {regional.FormatGeneral(value), name_, regional.FormatGeneral(low), regional.FormatGeneral(high)}));
}

std::optional<int32_t> FieldCodec::Integer(const uint8_t* record) const {
  if (IsBlank(record)) return std::nullopt;
  const int size = field_.size;
  // Flipping the top bit back restores two's complement: 7F FF in a short becomes 0xFFFF, which is
  // -1.
  const uint64_t raw = ReadBigEndian(record + field_.offset, size) ^ (uint64_t{1} << (8 * size - 1));
  // A short has to pass through int16_t to carry its sign into the wider result; without it, -1
  // would read as 65535.
  if (size == 2) return static_cast<int16_t>(raw);
  return static_cast<int32_t>(static_cast<uint32_t>(raw));
}

// Does no range check. In a short, -32768 would become 00 00 and read back as blank, which is why
// SetFromInteger checks the range before calling this.
void FieldCodec::StoreInteger(uint8_t* record, int32_t value) const {
  const int size = field_.size;
  const uint64_t bits = (size == 2 ? static_cast<uint16_t>(value) : static_cast<uint32_t>(value)) ^ (uint64_t{1} << (8 * size - 1));
  WriteBigEndian(record + field_.offset, size, bits);
}

void FieldCodec::StoreDouble(uint8_t* record, double value) const {
  uint64_t bits = std::bit_cast<uint64_t>(value);
  // A negative number has all its bits flipped, a positive one only its sign bit, so the bytes
  // sort as the values do: -2 starts with 3F FF, -1 with 40 0F, and 1 with BF F0.
  bits = (bits & (uint64_t{1} << 63)) ? ~bits : bits | (uint64_t{1} << 63);
  WriteBigEndian(record + field_.offset, 8, bits);
}

std::optional<std::string> FieldCodec::Text(const uint8_t* record) const {
  if (IsBlank(record)) return std::nullopt;
  const uint8_t* at = record + field_.offset;
  switch (field_.type) {
    case ParadoxType::Alpha: {
      const auto* chars = reinterpret_cast<const char*>(at);
      // A value that fills the column has no zero byte after it, so the search for the end is
      // bounded by the column's width.
      return codePage_->ToUtf8(std::string_view(chars, strnlen(chars, field_.size)));
    }
    case ParadoxType::Memo:
    case ParadoxType::FormattedMemo: {  // the leading part kept in the record, before the 10-byte blob pointer
      const auto* chars = reinterpret_cast<const char*>(at);
      // When the record holds no leading text but the pointer is not zero, the result is an empty
      // string rather than nullopt.
      return codePage_->ToUtf8(std::string_view(chars, strnlen(chars, field_.size - 10)));
    }
    case ParadoxType::Short:
    case ParadoxType::Long:
    case ParadoxType::AutoIncrement:
      // Integer is empty only for a blank column, which was ruled out above, so there is a value
      // to dereference.
      return std::to_string(*Integer(record));
    case ParadoxType::Date: {
      const auto raw = static_cast<int32_t>(static_cast<uint32_t>(ReadBigEndian(at, 4) ^ 0x80000000u));
      return FormatDay(raw);
    }
    case ParadoxType::Time:
      return FormatTimeOfDay(static_cast<int32_t>(static_cast<uint32_t>(ReadBigEndian(at, 4) ^ 0x80000000u)));
    case ParadoxType::Money:
    case ParadoxType::Number:
    case ParadoxType::Timestamp: {
      uint64_t bits = ReadBigEndian(at, 8);
      // Undoes StoreDouble: a set top bit marks a positive number and is cleared, otherwise all
      // bits are flipped back.
      bits = (bits & (uint64_t{1} << 63)) ? bits ^ (uint64_t{1} << 63) : ~bits;
      const double value = std::bit_cast<double>(bits);
      if (field_.type != ParadoxType::Timestamp) return PointSettings().FormatGeneral(value);
      // A timestamp is a double counting milliseconds, with day number times 86400000 as its date
      // part.
      const auto milliseconds = static_cast<int64_t>(std::llround(value));
      // The day is rounded down, so the time of a timestamp before the first
      // day still counts forward from midnight.
      int64_t dayNumber = milliseconds / kMillisecondsPerDay;
      int64_t timeOfDay = milliseconds % kMillisecondsPerDay;
      // Division truncates toward zero, so -1 gives day 0 and remainder -1; the correction turns
      // that into day -1 at 23:59:59.999.
      if (timeOfDay < 0) {
        timeOfDay += kMillisecondsPerDay;
        --dayNumber;
      }
      return FormatDay(static_cast<int32_t>(dayNumber)) + " " + FormatTimeOfDay(timeOfDay);
    }
    case ParadoxType::Logical:
      // The top bit only marks the value as present, so it is masked off: 0x81 is true and 0x80 is
      // false.
      return std::string(at[0] & 0x7F ? "true" : "false");
    case ParadoxType::Bcd: {
      const bool positive = at[0] & 0x80;
      // 32 digits; the engine that made the value may leave nibbles above 9
      // past its precision, which are no digits: they and the rest read as 0.
      std::string digits;
      bool past = false;
      for (int i = 1; i < 17; ++i) {
        // The digit bytes of a negative value are stored complemented, so they are flipped before
        // being split into two digits each.
        const uint8_t byte = positive ? at[i] : static_cast<uint8_t>(~at[i]);
        for (int nibble : {byte >> 4, byte & 0x0F}) {
          past = past || nibble > 9;
          digits.push_back(static_cast<char>('0' + (past ? 0 : nibble)));
        }
      }
      // The decimal point is not stored; its place comes from the column. With 2 decimals, digits
      // ending in 12345 read as 123.45.
      std::string whole = digits.substr(0, 32 - field_.decimals);
      const size_t firstDigit = whole.find_first_not_of('0');
      whole = firstDigit == std::string::npos ? "0" : whole.substr(firstDigit);
      std::string out = whole;
      if (field_.decimals > 0) out += "." + digits.substr(32 - field_.decimals);
      // Keeps a zero with a negative sign byte from showing as "-0.00".
      const bool zero = out.find_first_not_of("0.") == std::string::npos;
      return (positive || zero ? "" : "-") + out;
    }
    case ParadoxType::Bytes: {
      static const char* kHex = "0123456789ABCDEF";
      std::string out;
      // Covers the whole width, so the zero bytes that pad a shorter value appear in the text as
      // well.
      for (int i = 0; i < field_.size; ++i) {
        out.push_back(kHex[at[i] >> 4]);
        out.push_back(kHex[at[i] & 0x0F]);
      }
      return out;
    }
    case ParadoxType::Blob:
    case ParadoxType::Ole:
    case ParadoxType::Graphic: {
      const uint8_t* pointer = at + field_.size - 10;
      return "(blob of " + std::to_string(static_cast<int32_t>(ReadLong(pointer + 4))) + " bytes)";
    }
  }
  return std::nullopt;
}

void FieldCodec::SetFromString(uint8_t* record, std::string_view text, const RegionalSettings& regional) const {
  // Empty text means blank, except for memo and blob types, which refuse it like other text. Alpha
  // goes on to its own case, where clearing the column gives the same blank.
  if (field_.type != ParadoxType::Alpha && text.empty()) {
    if (field_.type == ParadoxType::Memo || field_.type == ParadoxType::FormattedMemo ||
        field_.type == ParadoxType::Blob || field_.type == ParadoxType::Ole || field_.type == ParadoxType::Graphic)
      throw DataError(FillIn("Cannot access field '%s' as type %s", {name_, "String"}));
    Clear(record);
    return;
  }
  uint8_t* at = record + field_.offset;
  switch (field_.type) {
    case ParadoxType::Alpha: {
      // Into the table's code page first, then cut to the column's width in bytes.
      const std::string bytes = codePage_->FromUtf8(text);
      // Clearing first leaves zeros after a shorter value, which is how Text finds its end.
      Clear(record);
      std::memcpy(at, bytes.data(), std::min<size_t>(bytes.size(), field_.size));
      return;
    }
    case ParadoxType::Short:
    case ParadoxType::Long:
    case ParadoxType::AutoIncrement: {
      const std::optional<int32_t> value = ParseWholeNumber(text);
      if (!value) Fail("'%s' is not a valid integer value for field '%s'", text);
      // Goes through SetFromInteger so that text and integers meet the same range check.
      SetFromInteger(record, *value);
      return;
    }
    case ParadoxType::Money:
    case ParadoxType::Number: {
      const std::optional<double> value = regional.ParseDecimal(text);
      if (!value || !std::isfinite(*value)) Fail("'%s' is not a valid floating point value for field '%s'", text);
      StoreDouble(record, *value);
      return;
    }
    case ParadoxType::Date: {
      const std::optional<CivilDateTime> date = regional.ParseDate(text);
      if (!date || date->year < 1 || date->year > 9999) throw DataError(FillIn("''%s'' is not a valid date", {std::string(text)}));
      WriteBigEndian(at, 4, static_cast<uint32_t>(ParadoxDayNumber(date->year, date->month, date->day)) ^ 0x80000000u);
      return;
    }
    case ParadoxType::Time: {
      const std::optional<int64_t> milliseconds = ParseTimeOfDay(text);
      if (!milliseconds) throw DataError(FillIn("'%s' is not a valid time", {std::string(text)}));
      // Midnight is stored as 80 00 00 00, which keeps it apart from a blank time.
      WriteBigEndian(at, 4, static_cast<uint32_t>(*milliseconds) ^ 0x80000000u);
      return;
    }
    case ParadoxType::Timestamp: {
      // The date in the short date format, then a blank and the time of day.
      const size_t blank = text.find(' ', text.find_first_not_of(' '));
      const std::string_view datePart = text.substr(0, blank);
      const std::optional<CivilDateTime> date = regional.ParseDate(datePart);
      std::optional<int64_t> time = int64_t{0};
      if (blank != std::string_view::npos) time = ParseTimeOfDay(text.substr(blank + 1));
      if (!date || !time || date->year < 1 || date->year > 9999)
        throw DataError(FillIn("'%s' is not a valid date and time", {std::string(text)}));
      // The product is made in 64 bits. Even year 9999 gives about 3.2e14 milliseconds, well below
      // 2^53, so the double holds it exactly.
      StoreDouble(record, static_cast<double>(ParadoxDayNumber(date->year, date->month, date->day) * kMillisecondsPerDay + *time));
      return;
    }
    case ParadoxType::Logical: {
      const bool yes = SameIgnoringAsciiCase(text, "true");
      if (!yes && !SameIgnoringAsciiCase(text, "false")) Fail("'%s' is not a valid boolean value for field '%s'", text);
      at[0] = yes ? 0x81 : 0x80;
      return;
    }
    case ParadoxType::Bcd:
      StoreBcd(record, text, regional.DecimalSeparator());
      return;
    case ParadoxType::Bytes: {
      // Needs whole pairs of hexadecimal digits that fit the column. The digit check also means
      // std::stoi below cannot fail. A shorter value is filled up with zero bytes on the right:
      // "0A" in a 3-byte column is 0A 00 00.
      if (text.size() % 2 != 0 || text.size() / 2 > static_cast<size_t>(field_.size) ||
          text.find_first_not_of("0123456789ABCDEFabcdef") != std::string_view::npos)
        Fail("'%s' is not a valid value for field '%s'", text);
      Clear(record);
      for (size_t i = 0; i < text.size() / 2; ++i) at[i] = static_cast<uint8_t>(std::stoi(std::string(text.substr(2 * i, 2)), nullptr, 16));
      return;
    }
    case ParadoxType::Memo:
    case ParadoxType::FormattedMemo:
    case ParadoxType::Blob:
    case ParadoxType::Ole:
    case ParadoxType::Graphic:
      break;
  }
  throw DataError(FillIn("Cannot access field '%s' as type %s", {name_, "String"}));
}

void FieldCodec::SetFromInteger(uint8_t* record, int32_t value) const {
  switch (field_.type) {
    case ParadoxType::Alpha:
      SetFromString(record, std::to_string(value), PointSettings());
      return;
    case ParadoxType::Short:
      // The smallest short and long values are the blank's bit pattern, so the
      // range stops one above them.
      CheckRange(value, -32767, 32767);
      StoreInteger(record, value);
      return;
    case ParadoxType::Long:
    case ParadoxType::AutoIncrement:
      CheckRange(value, -2147483647.0, 2147483647.0);
      StoreInteger(record, value);
      return;
    case ParadoxType::Money:
    case ParadoxType::Number:
      // A double holds every 32-bit integer exactly, so no range check is needed.
      StoreDouble(record, value);
      return;
    case ParadoxType::Bcd:
      StoreBcd(record, std::to_string(value), '.');
      return;
    default:
      throw DataError(FillIn("Cannot access field '%s' as type %s", {name_, "Integer"}));
  }
}

// Lays the number out as 32 digits, then packs them two to a byte after a sign byte. With 2
// decimals, "12.5" gives C2 and ends in 12 50, while "-12.5" gives 42 and ends in ED AF.
void FieldCodec::StoreBcd(uint8_t* record, std::string_view text, char decimalSeparator) const {
  std::string_view rest = text;
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
  bool negative = false;
  if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  const size_t point = rest.find(decimalSeparator);
  std::string_view whole = rest.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? std::string_view() : rest.substr(point + 1);
  const auto allDigits = [](std::string_view s) { return s.find_first_not_of("0123456789") == std::string_view::npos; };
  // One side of the separator may be empty, so "5." and ".5" pass while "-" alone fails. A second
  // separator ends up in the fraction and fails the digit check, as do grouping marks.
  if ((whole.empty() && fraction.empty()) || !allDigits(whole) || !allDigits(fraction))
    Fail("'%s' is not a valid floating point value for field '%s'", text);
  while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
  // Leading zeros are already gone, so only significant digits count against the room left by the
  // decimals.
  const size_t wholeRoom = 32 - field_.decimals;
  if (whole.size() > wholeRoom) Fail("'%s' is not a valid floating point value for field '%s'", text);
  // 32 digits: the whole part right-aligned before the decimals, extra decimals cut.
  std::string digits(32, '0');
  std::copy(whole.begin(), whole.end(), digits.begin() + (wholeRoom - whole.size()));
  // Cut, not rounded: "1.239" with 2 decimals is stored as 1.23.
  for (size_t i = 0; i < fraction.size() && i < static_cast<size_t>(field_.decimals); ++i) digits[wholeRoom + i] = fraction[i];
  // Tested after the cut, so "-0.001" with 2 decimals becomes a plain zero.
  if (digits.find_first_not_of('0') == std::string::npos) negative = false;
  uint8_t* at = record + field_.offset;
  // The top bit is set for positive values and the low bits carry the number of decimals. Bit 0x40
  // is set for both signs, so this byte is never zero and a stored value never looks blank.
  at[0] = static_cast<uint8_t>((negative ? 0x00 : 0x80) | 0x40 | field_.decimals);
  for (int i = 0; i < 16; ++i) {
    const auto byte = static_cast<uint8_t>(((digits[2 * i] - '0') << 4) | (digits[2 * i + 1] - '0'));
    at[1 + i] = negative ? static_cast<uint8_t>(~byte) : byte;
  }
}

}  // namespace eleve
