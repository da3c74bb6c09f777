#pragma once
// A hint for a subject name that matches no accepted variant: the variants
// nearest to it once both are written the same way (alef forms, teh marbuta
// and heh, alef maksura and yeh, tatweel, diacritics and blanks). Only the
// hint uses this folding; which name is which subject stays an exact match.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eleve {

// name with the usual Arabic spelling differences folded away, one entry per
// character: every alef form becomes a plain alef, teh marbuta heh, alef
// maksura yeh; tatweel and diacritics are dropped; blanks are trimmed and
// runs of blanks become one.
std::vector<std::string> FoldedArabic(std::string_view name);

struct SubjectHint {
  uint8_t subject;      // 1..26
  std::string variant;  // spelled exactly as the subject list holds it
  int distance;         // characters to change after folding (0: same once folded)
};

// The accepted variants of subjects nearest to name after folding, nearest
// first (at most three, each text once); none when every variant is far off.
std::vector<SubjectHint> NearestVariants(std::string_view name, const std::vector<uint8_t>& subjects);

}  // namespace eleve
