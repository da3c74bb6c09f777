#pragma once
// The mark text: what a mark or an average read from the source becomes before
// it is written into a column of the student record.

#include <cstdint>
#include <string>
#include <unordered_map>

namespace eleve {

class RegionalSettings;

// value >= 0 in the general 15-digit number format with the user's decimal
// separator; empty text for a negative value, a NaN or an infinite value.
std::string MoyToText(double value);
std::string MoyToText(double value, const RegionalSettings& settings);

// The mark texts already made, by the bits of the mark: a level's marks repeat
// (two decimals between 0 and 20) and a record needs about seventy of them.
// Made with the process's regional settings, which are read once per process,
// so a text once made stays right for every later run.
class MarkTexts {
 public:
  // MoyToText(mark), made the first time the mark is asked for.
  const std::string& Of(double mark);

 private:
  std::unordered_map<uint64_t, std::string> texts_;
};

}  // namespace eleve
