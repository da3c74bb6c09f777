#pragma once
// The user's regional settings (decimal separator, short date and long time
// formats) and every conversion that depends on them, kept in one place so the
// text written into a number or date column converts back the same way.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace eleve {

// A calendar date with an optional time of day.
struct CivilDateTime {
  int year = 0;
  int month = 0;   // 1..12
  int day = 0;     // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;

  bool HasTime() const { return hour != 0 || minute != 0 || second != 0; }
  bool operator==(const CivilDateTime&) const = default;
};

class RegionalSettings {
 public:
  // The user's settings, read once: on POSIX the process environment's
  // locale (LC_ALL, LC_NUMERIC, LC_TIME, LANG), whether or not setlocale()
  // was called; on Windows the user's own regional settings.
  static const RegionalSettings& Current();

  // The settings of the named locale ("" for the user's; "ar_DZ.UTF-8" on
  // POSIX, "ar-DZ" on Windows); nothing when the machine lacks it. Whatever the locale writes, they hold:
  // - the short date format is numeric: day, month and four-digit year in the
  //   locale's order, joined by its '/', '-' or '.' (else '/'), two digits
  //   for day and month; names of months and weekdays are never written;
  // - the decimal separator is '.' or ','; a locale's other radix character
  //   (U+066B) becomes '.', or ',' where the locale groups with '.';
  // - the time of day is "HH:mm:ss" (24 hours, colons).
  static std::optional<RegionalSettings> OfLocale(const std::string& name);

  // Explicit settings, for tests and for callers that know them.
  // shortDateFormat uses the letters d, M and y (e.g. "dd/MM/yyyy");
  // longTimeFormat uses H (24 h), h (12 h), m, s and "AP" (e.g. "HH:mm:ss").
  RegionalSettings(char decimalSeparator, std::string shortDateFormat,
                   std::string longTimeFormat = "HH:mm:ss");

  char DecimalSeparator() const { return decimalSeparator_; }
  const std::string& ShortDateFormat() const { return shortDateFormat_; }
  const std::string& LongTimeFormat() const { return longTimeFormat_; }

  // A number in the general format of 15 significant digits: "0" for zero,
  // fixed notation for exponents -4..14, else d.dddE[-]x; a minus sign for
  // negative values; "INF"/"-INF"/"NAN" for the values that are no numbers.
  std::string FormatGeneral(double value) const;

  // A decimal number with this decimal separator, blanks around it allowed,
  // an optional sign and exponent; no thousands separators.
  std::optional<double> ParseDecimal(std::string_view text) const;

  // A date in the short date format (the year always written in four digits),
  // followed by a blank and the long time format when the time is not midnight.
  std::string FormatDate(const CivilDateTime& date) const;
  std::string FormatDateTime(const CivilDateTime& value) const;
  // The time of day alone, in the long time format.
  std::string FormatTime(const CivilDateTime& value) const;

  // Reads a date in the short date format's field order: day, month and year
  // separated by any one of "/-. ", one or two digits for day and month, two
  // or four for the year (two digits: 00-49 is 20xx, 50-99 is 19xx). Returns
  // nothing for text that is no valid date.
  std::optional<CivilDateTime> ParseDate(std::string_view text) const;

 private:
  char decimalSeparator_;
  std::string shortDateFormat_;
  std::string longTimeFormat_;
};

// A whole number as the field layer reads it: blanks before it, a sign and
// leading zeros allowed, nothing after the last digit, 32-bit signed range.
std::optional<int32_t> ParseWholeNumber(std::string_view text);

}  // namespace eleve
