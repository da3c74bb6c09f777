// The folding behind a subject name's hint, and the hints it gives for the
// near misses schools write.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ArabicFold.h"
#include "MarkColumns.h"

namespace eleve {

namespace {

// Puts the folded characters back into one string with nothing between them, so a case can state
// its expected result as plain text; an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& characters) {
  std::string text;
  for (const std::string& c : characters) text += c;
  return text;
}

// The blanks row covers two rules at once: the outer blanks go, the three inner ones become one,
// and both words also have their teh marbuta folded.
TEST(ArabicFold, FoldsTheUsualSpellingDifferences) {
  const struct {
    const char* what;
    const char* name;
    const char* folded;
  } cases[] = {
      {"alef with hamza above, below, madda, wasla", "أإآٱ", "اااا"},
      {"teh marbuta becomes heh", "تربية", "تربيه"},
      {"alef maksura becomes yeh", "موسيقى", "موسيقي"},
      {"tatweel dropped", "رياـــضيات", "رياضيات"},
      {"diacritics and shadda dropped", "رِيَاضِيَّات", "رياضيات"},
      {"blanks trimmed and runs made one", "  تربية   بدنية ", "تربيه بدنيه"},
      {"other letters kept", "abc 12", "abc 12"},
  };
  for (const auto& c : cases) EXPECT_EQ(Joined(FoldedArabic(c.name)), c.folded) << c.what;
}

// Distance is measured on folded text, so a difference that folding removes costs 0, while
// "رياضات", one yeh short of "رياضيات", costs 1. The variant expected back is the unfolded
// spelling, hamza and teh marbuta included.
TEST(ArabicFold, HintsTheVariantANearMissStandsFor) {
  const std::vector<uint8_t> subjects(kTrimesterSubjectNumbers.begin(), kTrimesterSubjectNumbers.end());
  const struct {
    const char* what;
    const char* name;
    uint8_t subject;
    const char* variant;
    int distance;
  } cases[] = {
      {"a blank at the end", "الرياضيات ", 1, "الرياضيات", 0},
      {"plain alef for alef with hamza below", "الاجتماعيات", 5, "الإجتماعيات", 0},
      {"two blanks between the words", "تربية  بدنية", 10, "تربية بدنية", 0},
      {"heh for teh marbuta", "اللغة العربيه", 4, "اللغة العربية", 0},
      {"a letter missing", "رياضات", 1, "رياضيات", 1},
  };
  for (const auto& c : cases) {
    const std::vector<SubjectHint> hints = NearestVariants(c.name, subjects);
    // Must stop the test here, since front() on an empty vector is undefined.
    ASSERT_FALSE(hints.empty()) << c.what;
    // Only the first hint is checked, so the closest variant has to lead the list; others may
    // follow it.
    EXPECT_EQ(hints.front().subject, c.subject) << c.what;
    EXPECT_EQ(hints.front().variant, c.variant) << c.what;
    EXPECT_EQ(hints.front().distance, c.distance) << c.what;
  }
}

TEST(ArabicFold, GivesNoHintForANameFarFromEverySubject) {
  const std::vector<uint8_t> subjects(kTrimesterSubjectNumbers.begin(), kTrimesterSubjectNumbers.end());
  // An empty result shows that a name too far from every variant gets nothing, not merely the
  // least distant one.
  EXPECT_TRUE(NearestVariants("حصة المطالعة الحرة", subjects).empty());
  // Philosophy has no columns, so its name is no hint.
  for (const SubjectHint& hint : NearestVariants("الفلسفه", subjects)) EXPECT_NE(hint.subject, 11);
}

}  // namespace

}  // namespace eleve
