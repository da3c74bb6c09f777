// Subject names: which names select which subjects, letter by letter.

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "SubjectNames.h"

namespace eleve {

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

// A row of numbered subject names, as TOTB's exam slots or TotC's class
// subjects hold them: entry n names subject row[n] (0: a name of no subject).
// Counts the reads, and can fail the read of one number.
struct NamedRow {
  std::vector<int> row;
  int reads = 0;
  int failAt = -1;
  std::string operator()(int n) {
    ++reads;
    if (n == failAt) throw std::runtime_error("TOTB: Field 'BACBEFM3' not found");
    const int k = row[static_cast<size_t>(n)];
    return k == 0 ? std::string("مسائل") : std::string(SubjectNames[static_cast<size_t>(k - 1)][1]);
  }
};

struct SlotCase {
  std::vector<int> row;  // slots 0..12 (0 unused)
  uint8_t subject;
  int slot;
};

const SlotCase kSlotCases[] = {
    {{0, 1, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 4, 2},
    {{0, 0, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0}, 4, 5},   // the first of two
    {{0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 14, 24, 25}, 4, 0},  // named nowhere
    {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 1, 12},
};

TEST(ExamSlots, GivesTheFirstSlotNamingTheSubjectAndReadsTheRowOnce) {
  for (const SlotCase& c : kSlotCases) {
    SCOPED_TRACE(c.slot);
    NamedRow names{c.row};
    ExamSlots slots;
    EXPECT_EQ(slots.SlotOf(c.subject, names), c.slot);
    const int reads = names.reads;
    EXPECT_EQ(slots.SlotOf(c.subject, names), c.slot);
    EXPECT_EQ(names.reads, reads);
  }
}

TEST(ExamSlots, ForgetsAMovedRowAndKeepsNothingFromAFailedRead) {
  NamedRow names{{0, 1, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
  ExamSlots slots;
  names.failAt = 1;
  EXPECT_THROW(slots.SlotOf(4, names), std::runtime_error);
  names.failAt = -1;
  EXPECT_EQ(slots.SlotOf(4, names), 2);

  names.row = {0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0};
  slots.Forget();
  EXPECT_EQ(slots.SlotOf(4, names), 8);
}

TEST(ClassSubjects, GivesTheListedSubjectOfEachNumberAndForgetsAMovedRow) {
  constexpr std::array<uint8_t, 3> kListed = {4, 26, 7};
  NamedRow names{{0, 7, 4, 1, 26, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
  ClassSubjects subjects;
  const int expected[] = {-1, 2, 0, -1, 1, -1};  // by number 0..5
  for (int number = 1; number <= 5; ++number)
    EXPECT_EQ(subjects.IndexOf(number, kListed, names), expected[number]) << number;
  const int reads = names.reads;
  for (int number = 1; number <= 5; ++number)
    EXPECT_EQ(subjects.IndexOf(number, kListed, names), expected[number]) << number;
  EXPECT_EQ(names.reads, reads);

  names.row[1] = 26;
  subjects.Forget();
  EXPECT_EQ(subjects.IndexOf(1, kListed, names), 1);

  names.failAt = 2;
  subjects.Forget();
  EXPECT_THROW(subjects.IndexOf(2, kListed, names), std::runtime_error);
  names.failAt = -1;
  EXPECT_EQ(subjects.IndexOf(2, kListed, names), 0);
}

}  // namespace

}  // namespace eleve
