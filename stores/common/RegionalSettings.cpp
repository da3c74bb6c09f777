#include "common/RegionalSettings.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/UserLocale.h"

namespace eleve {

namespace {

// The short date format derived from a locale's date format (a strftime
// pattern): day, month and year as numbers, in the order in which the pattern
// names them, joined by the pattern's separator when it has one of '/', '-'
// and '.' between its first two fields, else by '/'. Names of months become
// their numbers, weekdays and any other text are left out, and a field the
// pattern lacks is added after the others, so every date reads back whole.
std::string NumericDatePattern(std::string_view pattern) {
  std::string order;                   // 'd', 'M', 'y' in the order of first appearance
  std::string firstGap, gap;           // the text between the first two fields
  bool gapIsPlain = true;              // no conversion other than a field inside it
  const auto addField = [&](char field) {
    if (order.find(field) != std::string::npos) return;  // "%C%y": one year
    if (order.size() == 1) firstGap = gapIsPlain ? gap : std::string("?");
    order += field;
    gap.clear();
    gapIsPlain = true;
  };
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      gap += pattern[i];
      continue;
    }
    // glibc's flags, widths and alternative forms (%-d, %Ey, %Od...).
    while (i + 1 < pattern.size() && std::strchr("EO-_0^#123456789", pattern[i + 1]) != nullptr) ++i;
    if (++i >= pattern.size()) break;
    switch (pattern[i]) {
      case 'd': case 'e': addField('d'); break;
      case 'm': case 'b': case 'B': case 'h': addField('M'); break;
      case 'y': case 'Y': case 'C': case 'G': case 'g': addField('y'); break;
      case 'D': addField('M'); gap.assign(1, '/'); addField('d'); gap.assign(1, '/'); addField('y'); break;
      case 'F': addField('y'); gap.assign(1, '-'); addField('M'); gap.assign(1, '-'); addField('d'); break;
      case '%': gap += '%'; break;
      default: gapIsPlain = false; break;  // weekday, era name, time zone...
    }
  }
  for (char field : {'d', 'M', 'y'}) addField(field);

  // The separator: the first gap without its blanks, when it is one of ours.
  std::string trimmed;
  for (char c : firstGap)
    if (c != ' ') trimmed += c;
  const char separator = trimmed.size() == 1 && std::strchr("/-.", trimmed[0]) != nullptr ? trimmed[0] : '/';

  std::string out;
  for (char field : order) {
    if (!out.empty()) out += separator;
    out += field == 'd' ? "dd" : field == 'M' ? "MM" : "yyyy";
  }
  return out;
}

// The same rules for a pattern written in runs of letters, as Windows
// states its short date ("d/M/yyyy", "dd.MM.yy", "yyyy-MM-dd"): d for the
// day (dddd and ddd are weekday names), M for the month (MMM and MMMM its
// name, which becomes its number), y for the year; quoted text, the era (g)
// and the invisible direction marks of right-to-left locales are left out.
std::string NumericDateFromLetterRuns(std::string_view pattern) {
  std::string strftime;
  for (size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    if (c == '\'') {  // quoted text, '' being a quote
      const size_t close = pattern.find('\'', i + 1);
      strftime += "%a";  // text: not a plain separator
      i = close == std::string_view::npos ? pattern.size() : close + 1;
      continue;
    }
    if (pattern.substr(i, 3) == "\xE2\x80\x8F" || pattern.substr(i, 3) == "\xE2\x80\x8E" ||
        pattern.substr(i, 2) == "\xD8\x9C") {  // RLM, LRM, ALM
      i += pattern[i] == '\xD8' ? 2 : 3;
      continue;
    }
    size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    switch (c) {
      case 'd': strftime += run >= 3 ? "%a" : "%d"; break;
      case 'M': strftime += "%m"; break;
      case 'y': strftime += "%Y"; break;
      case 'g': strftime += "%a"; break;
      case '%': strftime += std::string(run * 2, '%'); break;
      default: strftime.append(run, c); break;
    }
    i += run;
  }
  return NumericDatePattern(strftime);
}

// The decimal separator from a locale's radix character: a full stop or a
// comma as it stands; any other (the Arabic decimal separator U+066B, which
// no number column reads and a windows-1256 column cannot hold) becomes the
// full stop, or the comma when the locale groups thousands with full stops.
char AsciiDecimalSeparator(std::string_view radix, std::string_view thousands) {
  if (radix == "." || radix == ",") return radix[0];
  return thousands == "." ? ',' : '.';
}

std::string Pad(int value, int width) {
  std::string digits = std::to_string(value);
  while (static_cast<int>(digits.size()) < width) digits.insert(digits.begin(), '0');
  return digits;
}

// Writes a value through a pattern of repeated letters (dd, MM, yyyy, HH...).
std::string ApplyPattern(const std::string& pattern, const CivilDateTime& v) {
  std::string out;
  for (size_t i = 0; i < pattern.size();) {
    char c = pattern[i];
    size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    int width = static_cast<int>(run >= 2 ? 2 : 1);
    switch (c) {
      case 'd': out += Pad(v.day, width); break;
      case 'M': out += Pad(v.month, width); break;
      case 'y': out += Pad(v.year, run >= 3 ? 4 : 4); break;
      case 'H': out += Pad(v.hour, width); break;
      case 'h': {
        int h = v.hour % 12;
        out += Pad(h == 0 ? 12 : h, width);
        break;
      }
      case 'm': out += Pad(v.minute, width); break;
      case 's': out += Pad(v.second, width); break;
      case 'A':
        if (i + 1 < pattern.size() && pattern[i + 1] == 'P') {
          out += v.hour < 12 ? "AM" : "PM";
          i += 2;
          continue;
        }
        out += c;
        break;
      default: out.append(run, c); break;
    }
    i += run;
  }
  return out;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

}  // namespace

RegionalSettings::RegionalSettings(char decimalSeparator, std::string shortDateFormat,
                                   std::string longTimeFormat)
    : decimalSeparator_(decimalSeparator),
      shortDateFormat_(std::move(shortDateFormat)),
      longTimeFormat_(std::move(longTimeFormat)) {}

namespace {

// The program's settings from what the system states: numeric dates in the
// locale's order with a four-digit year, a full stop or comma as the decimal
// separator, and the time of day in 24 hours with colons in every locale
// (the table's time and timestamp columns read that form, and a locale's
// morning and evening words would be no part of it).
RegionalSettings FromFacts(const platform::LocaleFacts& facts) {
  const char separator = AsciiDecimalSeparator(facts.decimalSeparator, facts.thousandsSeparator);
  std::string date = facts.syntax == platform::LocaleFacts::Syntax::Strftime ? NumericDatePattern(facts.shortDate)
                                                                              : NumericDateFromLetterRuns(facts.shortDate);
  return RegionalSettings(separator, std::move(date), "HH:mm:ss");
}

}  // namespace

std::optional<RegionalSettings> RegionalSettings::OfLocale(const std::string& name) {
  if (name.empty()) return FromFacts(platform::UserLocaleFacts());
  const std::optional<platform::LocaleFacts> facts = platform::NamedLocaleFacts(name);
  if (!facts) return std::nullopt;
  return FromFacts(*facts);
}

const RegionalSettings& RegionalSettings::Current() {
  static const RegionalSettings settings = FromFacts(platform::UserLocaleFacts());
  return settings;
}

std::string RegionalSettings::FormatGeneral(double value) const {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (value == 0.0) return "0";

  // 20 correctly rounded significant digits ("d.ddd...e+x"), then rounding
  // half up to 15. to_chars gives the same digits as printf's "%.19e" without
  // its locale and stream machinery; a mark is formatted for every column.
  // When the shortest digits that read back as the value number 15 or fewer,
  // they are those 15 digits already: the value lies within half a unit in
  // the last place of them, far less than half a unit of the 15th digit, so
  // the longer conversion is needed only for values of 16 or 17 digits, and
  // for the subnormal values, whose last place is no longer that small.
  char buffer[64];
  char digits[20];
  int count = 0;
  auto printed = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
  const char* p = buffer;
  for (; p != printed.ptr && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9' && count < 20) digits[count++] = *p;
  if (count > 15 || std::fabs(value) < std::numeric_limits<double>::min()) {
    printed = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific, 19);
    count = 0;
    for (p = buffer; p != printed.ptr && *p != 'e'; ++p)
      if (*p >= '0' && *p <= '9' && count < 20) digits[count++] = *p;
  }
  while (count < 20) digits[count++] = '0';
  int exponent = 0;  // value = d.ddd x 10^exponent
  if (p != printed.ptr) {
    const char* e = p + 1;
    if (*e == '+') ++e;
    std::from_chars(e, printed.ptr, exponent);
  }
  int p10 = exponent + 1;  // value = 0.dddd x 10^p10

  char rounded[16];
  int n = 15;
  std::memcpy(rounded, digits, 15);
  if (digits[15] >= '5') {
    int i = 14;
    while (i >= 0 && rounded[i] == '9') rounded[i--] = '0';
    if (i < 0) {
      std::memmove(rounded + 1, rounded, 14);
      rounded[0] = '1';
      ++p10;
    } else {
      ++rounded[i];
    }
  }
  while (n > 1 && rounded[n - 1] == '0') --n;
  const std::string_view kept(rounded, static_cast<size_t>(n));

  std::string out;
  out.reserve(24);
  if (value < 0) out += '-';
  if (p10 >= -3 && p10 <= 15) {
    if (p10 <= 0) {
      out += '0';
      out += decimalSeparator_;
      out.append(static_cast<size_t>(-p10), '0');
      out += kept;
    } else {
      if (n <= p10) {
        out += kept;
        out.append(static_cast<size_t>(p10 - n), '0');
      } else {
        out += kept.substr(0, static_cast<size_t>(p10));
        out += decimalSeparator_;
        out += kept.substr(static_cast<size_t>(p10));
      }
    }
  } else {
    out += kept[0];
    if (n > 1) {
      out += decimalSeparator_;
      out += kept.substr(1);
    }
    out += 'E';
    int e = p10 - 1;
    if (e < 0) out += '-';
    out += std::to_string(std::abs(e));
  }
  return out;
}

std::optional<double> RegionalSettings::ParseDecimal(std::string_view text) const {
  size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  if (b == e) return std::nullopt;
  std::string s(text.substr(b, e - b));
  bool negative = false;
  size_t i = 0;
  if (s[i] == '+' || s[i] == '-') {
    negative = s[i] == '-';
    ++i;
  }
  std::string canonical;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c == decimalSeparator_) {
      canonical += '.';
    } else if ((c >= '0' && c <= '9') || c == 'e' || c == 'E' || ((c == '+' || c == '-') && !canonical.empty() &&
                                                                     (canonical.back() == 'e' || canonical.back() == 'E'))) {
      canonical += c;
    } else {
      return std::nullopt;
    }
  }
  if (canonical.empty() || canonical == ".") return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(canonical.data(), canonical.data() + canonical.size(), value,
                                   std::chars_format::general);
  if (ec != std::errc() || end != canonical.data() + canonical.size()) return std::nullopt;
  return negative ? -value : value;
}

std::string RegionalSettings::FormatDate(const CivilDateTime& date) const {
  return ApplyPattern(shortDateFormat_, date);
}

std::string RegionalSettings::FormatTime(const CivilDateTime& value) const {
  return ApplyPattern(longTimeFormat_, value);
}

std::string RegionalSettings::FormatDateTime(const CivilDateTime& value) const {
  std::string out = FormatDate(value);
  if (value.HasTime()) {
    out += ' ';
    out += FormatTime(value);
  }
  return out;
}

std::optional<CivilDateTime> RegionalSettings::ParseDate(std::string_view text) const {
  // Field order from the format: the order of first appearance of d, M, y.
  std::string order;
  for (char c : shortDateFormat_)
    if ((c == 'd' || c == 'M' || c == 'y') && order.find(c) == std::string::npos) order += c;
  if (order.size() != 3) order = "Mdy";

  size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  std::string_view s = text.substr(b, e - b);

  int values[3] = {0, 0, 0};
  int widths[3] = {0, 0, 0};
  size_t pos = 0;
  for (int field = 0; field < 3; ++field) {
    if (field > 0) {
      if (pos >= s.size() || std::strchr("/-. ", s[pos]) == nullptr) return std::nullopt;
      ++pos;
    }
    size_t start = pos;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') ++pos;
    widths[field] = static_cast<int>(pos - start);
    if (widths[field] == 0 || widths[field] > 4) return std::nullopt;
    values[field] = std::atoi(std::string(s.substr(start, pos - start)).c_str());
  }
  if (pos != s.size()) return std::nullopt;

  CivilDateTime date;
  for (int field = 0; field < 3; ++field) {
    switch (order[static_cast<size_t>(field)]) {
      case 'd':
        if (widths[field] > 2) return std::nullopt;
        date.day = values[field];
        break;
      case 'M':
        if (widths[field] > 2) return std::nullopt;
        date.month = values[field];
        break;
      default:
        if (widths[field] == 2 || widths[field] == 1)
          date.year = values[field] < 50 ? 2000 + values[field] : 1900 + values[field];
        else if (widths[field] == 4)
          date.year = values[field];
        else
          return std::nullopt;
        break;
    }
  }
  if (date.year < 1 || date.month < 1 || date.month > 12 || date.day < 1 ||
      date.day > DaysInMonth(date.year, date.month))
    return std::nullopt;
  return date;
}

std::optional<int32_t> ParseWholeNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i >= text.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
  return static_cast<int32_t>(value);
}

}  // namespace eleve
