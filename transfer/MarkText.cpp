#include "MarkText.h"

#include <bit>
#include <cmath>

#include "common/RegionalSettings.h"

namespace eleve {

std::string MoyToText(double value) { return MoyToText(value, RegionalSettings::Current()); }

std::string MoyToText(double value, const RegionalSettings& settings) {
  // A NaN fails the comparison; an infinite value is no mark the source holds,
  // and text such as "INF" would not convert back into a number column.
  if (!(value >= 0.0) || std::isinf(value)) return std::string();
  return settings.FormatGeneral(value);
}

const std::string& MarkTexts::Of(double mark) {
  constexpr size_t kMostKept = 8192;  // a bound for sources whose marks never repeat
  const uint64_t bits = std::bit_cast<uint64_t>(mark);
  if (const auto found = texts_.find(bits); found != texts_.end()) return found->second;
  if (texts_.size() >= kMostKept) texts_.clear();
  return texts_.emplace(bits, MoyToText(mark)).first->second;
}

}  // namespace eleve
