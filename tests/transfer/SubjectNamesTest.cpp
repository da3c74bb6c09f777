// Subject names: which names select which subjects, letter by letter.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "SubjectNames.h"

namespace {

// The set of subjects (1..26) that accept name.
std::set<int> SubjectsOf(const std::string& name) {
  std::set<int> found;
  for (int k = 1; k <= 26; ++k) {
    if (MatchSubject(static_cast<uint8_t>(k), name)) found.insert(k);
  }
  return found;
}

struct NameCase {
  const char* name;
  std::set<int> subjects;
};

const NameCase kNameCases[] = {
    {"", {}},
    {"رياضيات", {1}},
    {"الرياضيات", {1}},
    {"أمازيغية", {26}},
    {"امازيغية", {26}},
    {"اللغة الأمازيغية", {26}},
    {"الأمازيغية", {}},             // variant 3 of subject 26 without its first word
    {"رياضيات ", {}},               // a blank added at the end
    {" رياضيات", {}},               // a blank added in front
    {"اجتماعيات", {}},              // plain alef where the table has hamza below
    {"إجتماعيات", {5}},
    {"أمازيغيه", {}},               // heh for teh marbuta
    {"موسيقي", {}},                 // yeh for alef maksura
    {"موسيقى", {25}},
    {"قانون", {13, 16}},
    {"فيزياء", {2, 23}},
    {"العلوم الفيزيائية والتكنولوجيا", {2, 23}},
    {"رسم صناعي", {9, 21}},
    {"إقتصاد", {13, 19}},
    {"الإقتصاد", {13, 19}},
    {"تكنولوجيا", {22, 23}},
    {"التكنولوجيا", {22, 23}},
    {"لغة أجنبية 1", {7}},
    {"لغة أجنبية 2", {8}},
    {"لغة أجنبية 3", {}},
    {"محاسبة+ريا.تطبق", {15}},
    {"محاسبة-رياضيات ت.", {15}},
    {"فلسفة", {11}},
    {"اللغة العربية وآدابها", {4}},
    {"اللغة العربية وادابها", {}},  // plain alef for alef with madda
    {"مسائل", {}},
};

TEST(MatchSubject, SelectsExactlyTheSubjectsThatListTheName) {
  for (const NameCase& c : kNameCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SubjectsOf(c.name), c.subjects);
  }
}

TEST(MatchSubject, SubjectNumbersOutsideTheTableMatchNothing) {
  for (int k : {0, 27, 255}) {
    EXPECT_FALSE(MatchSubject(static_cast<uint8_t>(k), "رياضيات")) << k;
  }
}

TEST(SubjectNames, EveryVariantSelectsItsOwnSubjectAndNoVariantIsEmpty) {
  for (int k = 1; k <= 26; ++k) {
    for (std::string_view variant : SubjectNames[k - 1]) {
      EXPECT_FALSE(variant.empty()) << k;
      EXPECT_TRUE(SubjectsOf(std::string(variant)).count(k)) << k << " " << variant;
    }
  }
}

TEST(SubjectNames, TheFourteenSubjectsWithColumnsShareNoName) {
  // A name must select at most one of the subjects the record has columns for.
  const std::vector<int> asked = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 14, 24, 25, 26};
  for (int k : asked) {
    for (std::string_view variant : SubjectNames[k - 1]) {
      int selected = 0;
      for (int other : asked) selected += MatchSubject(static_cast<uint8_t>(other), variant);
      EXPECT_EQ(selected, 1) << variant;
    }
  }
}

}  // namespace
