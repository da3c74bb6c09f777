/*
 * Turns a stream code into the Arabic name that SetStandardInfo writes.
 */
#include "Streams.h"

#include <optional>

#include "common/RegionalSettings.h"

namespace eleve {

std::string StreamOfCode(std::string_view code) {
  // Comparing numbers, not text, lets " 02" reach case 2 just as "2" does.
  std::optional<int32_t> number = ParseWholeNumber(code);
  if (!number) return std::string();
  switch (*number) {
    case 1: return "علوم وتكنولوجيا";
    case 2: return "آداب";
    case 3: return "تعليم مهني";
    case 4: return "تكوين مهني";
    default: return std::string();
  }
}

}  // namespace eleve
