/*
 * Converts a field's stored value to text, a double or a 32-bit integer, choosing the conversion
 * by the value's kind. NULL gives an empty string or zero, so a caller that must tell them apart
 * asks IsNull first. Kinds that cannot be converted throw DataError. Numbers and dates become text
 * through the current regional settings, which also parse text read as a double.
 */
#include <cmath>
#include <iterator>
#include <limits>

#include "common/CivilDays.h"
#include "common/DataError.h"
#include "source/SourceDatabase.h"

namespace eleve {

namespace {

using Kind = SourceField::Value::Kind;

// A NUMERIC or DECIMAL value: the stored integer divided (or multiplied) by
// an exact power of ten, so the result is the double nearest the decimal
// value on every system. 10^k is exact in a double up to 10^22; pow() is not
// exact everywhere (the Windows C library gives 10^-2 one unit too large, so
// a stored 20.00 read as 20.000000000000004).
double ScaledToDouble(const SourceField::Value& v) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const int magnitude = v.scale < 0 ? -v.scale : v.scale;
  const double value = static_cast<double>(v.integer);
  // The table ends at 10^22, so a scale of 23 or more in size falls back to pow().
  if (magnitude >= static_cast<int>(std::size(kPowers))) return value * std::pow(10.0, v.scale);
  return v.scale < 0 ? value / kPowers[magnitude] : value * kPowers[magnitude];
}

// Days since 1899-12-30 with the time as a fraction: the usual floating-point
// form of a date and time on the Windows side.
double DateToDouble(const CivilDateTime& d) {
  // Noon on 1900-01-01 is two days and a half after the epoch and gives 2.5.
  constexpr int64_t kWindowsEpoch = DaysFromCivil(1899, 12, 30);
  const double whole = static_cast<double>(DaysFromCivil(d.year, d.month, d.day) - kWindowsEpoch);
  const double fraction = (d.hour * 3600 + d.minute * 60 + d.second) / 86400.0;
  return whole + fraction;
}

// Being noreturn, it lets the kUnsupported cases below end without a break.
[[noreturn]] void Unsupported(const SourceField::Value& v, const char* as) {
  throw DataError("Field '" + std::string(v.Column()) + "' of type " + std::to_string(v.sqlType) + " cannot be read as " + as);
}

}  // namespace

bool SourceField::IsNull() const { return value_.kind == Kind::kNull; }

// Chosen for a field that is a temporary or is passed through std::move: the text is moved out and
// trimmed in place, which saves a copy but leaves the field without its value. Other kinds go to
// the const overload.
std::string SourceField::AsString() && {
  if (value_.kind != Kind::kText) return static_cast<const SourceField&>(*this).AsString();
  std::string text = std::move(value_.text);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string SourceField::AsString() const& {
  if (IsNull()) return {};
  const Value& v = value_;
  const RegionalSettings& settings = RegionalSettings::Current();
  switch (v.kind) {
    case Kind::kText: {
      // Only trailing blanks go, such as the padding of a fixed-length column: " AB  " gives "
      // AB", and a text of blanks alone gives an empty string.
      const size_t kept = v.text.find_last_not_of(' ');
      return kept == std::string::npos ? std::string() : v.text.substr(0, kept + 1);
    }
    case Kind::kInteger: return std::to_string(v.integer);
    case Kind::kScaled: return settings.FormatGeneral(ScaledToDouble(v));
    case Kind::kFloat: return settings.FormatGeneral(v.real);
    case Kind::kDate: return settings.FormatDate(v.date);
    case Kind::kTimestamp: return settings.FormatDateTime(v.date);
    case Kind::kTime: return settings.FormatTime(v.date);
    case Kind::kBoolean: return v.integer != 0 ? "True" : "False";
    case Kind::kUnsupported: Unsupported(v, "text");
    case Kind::kNull: break;
  }
  return {};
}

double SourceField::AsFloat() const {
  if (IsNull()) return 0.0;
  const Value& v = value_;
  switch (v.kind) {
    case Kind::kInteger:
    case Kind::kBoolean: return static_cast<double>(v.integer);
    case Kind::kScaled: return ScaledToDouble(v);
    case Kind::kFloat: return v.real;
    case Kind::kDate:
    case Kind::kTime:
    case Kind::kTimestamp: return DateToDouble(v.date);
    case Kind::kText: {
      // A text that does not parse throws rather than counting as 0, unlike a NULL.
      auto parsed = RegionalSettings::Current().ParseDecimal(v.text);
      if (!parsed) throw DataError("'" + AsString() + "' is not a valid floating point value");
      return *parsed;
    }
    case Kind::kUnsupported: Unsupported(v, "a number");
    case Kind::kNull: break;
  }
  return 0.0;
}

int32_t SourceField::AsInteger() const {
  if (IsNull()) return 0;
  const Value& v = value_;
  auto checked = [&](double d) -> int32_t {
    // Numbers with a fraction are rounded to the nearest whole number.
    const double r = std::round(d);
    // Written as a negated "in range" so that NaN, which fails both comparisons, is refused too;
    // casting such a value to int32_t would be undefined.
    if (!(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max())) {
      throw DataError("Field '" + std::string(v.Column()) + "' value " + AsString() + " is out of the integer range");
    }
    return static_cast<int32_t>(r);
  };
  switch (v.kind) {
    case Kind::kInteger:
    case Kind::kBoolean:
      // Checked while still 64 bits wide, since the narrowing cast below would change a larger
      // value without any error.
      if (v.integer < std::numeric_limits<int32_t>::min() || v.integer > std::numeric_limits<int32_t>::max()) {
        throw DataError("Field '" + std::string(v.Column()) + "' value " + std::to_string(v.integer) +
                        " is out of the integer range");
      }
      return static_cast<int32_t>(v.integer);
    case Kind::kScaled: return checked(ScaledToDouble(v));
    case Kind::kFloat: return checked(v.real);
    case Kind::kText: {
      // Parses the trimmed text from AsString, so the padding of a fixed-length column does not
      // reach the parser.
      auto parsed = ParseWholeNumber(AsString());
      if (!parsed) throw DataError("'" + AsString() + "' is not a valid integer value");
      return *parsed;
    }
    case Kind::kDate:
    case Kind::kTime:
    case Kind::kTimestamp:
      throw DataError("Field '" + std::string(v.Column()) + "' holds a date and cannot be read as an integer");
    case Kind::kUnsupported: Unsupported(v, "an integer");
    case Kind::kNull: break;
  }
  return 0;
}

}  // namespace eleve
