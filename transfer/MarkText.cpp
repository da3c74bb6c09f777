#include "MarkText.h"

#include <cmath>

#include "common/RegionalSettings.h"

std::string MoyToText(double value) { return MoyToText(value, RegionalSettings::Current()); }

std::string MoyToText(double value, const RegionalSettings& settings) {
  // A NaN fails the comparison; an infinite value is no mark the source holds,
  // and text such as "INF" would not convert back into a number column.
  if (!(value >= 0.0) || std::isinf(value)) return std::string();
  return settings.FormatGeneral(value);
}
