// The mark text made of marks and averages, as a table of values and texts.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "MarkText.h"
#include "common/RegionalSettings.h"

namespace eleve {

namespace {

struct MarkCase {
  double value;
  const char* stop;   // with a full stop as decimal separator
  const char* comma;  // with a comma
};

const MarkCase kMarkCases[] = {
    {12.5, "12.5", "12,5"},
    {10.0, "10", "10"},
    {0.0, "0", "0"},
    {-0.0, "0", "0"},
    {9.75, "9.75", "9,75"},
    {0.25, "0.25", "0,25"},
    {1.0 / 3.0, "0.333333333333333", "0,333333333333333"},
    {20.0 / 3.0, "6.66666666666667", "6,66666666666667"},
    {0.0001, "0.0001", "0,0001"},
    {0.00005, "5E-5", "5E-5"},
    {1e15, "1E15", "1E15"},
    {1000000000000005.0, "1.00000000000001E15", "1,00000000000001E15"},
    {999999999999999.0, "999999999999999", "999999999999999"},
    {123456.75, "123456.75", "123456,75"},
    {20.0, "20", "20"},
    {-1.0, "", ""},
    {-0.5, "", ""},
    {-1e-300, "", ""},
    {std::numeric_limits<double>::quiet_NaN(), "", ""},
    {std::numeric_limits<double>::infinity(), "", ""},
    {-std::numeric_limits<double>::infinity(), "", ""},
};

TEST(MoyToText, WritesEachMarkWithTheGivenSeparator) {
  const RegionalSettings stop('.', "dd/MM/yyyy");
  const RegionalSettings comma(',', "dd/MM/yyyy");
  for (const MarkCase& c : kMarkCases) {
    SCOPED_TRACE(c.stop);
    EXPECT_EQ(MoyToText(c.value, stop), c.stop);
    EXPECT_EQ(MoyToText(c.value, comma), c.comma);
  }
}

TEST(MoyToText, EveryNonNegativeMarkConvertsBackIntoTheSameNumber) {
  // A number column reads the mark text with the same settings: what is written
  // must come back as the mark rounded to 15 digits.
  const RegionalSettings comma(',', "dd/MM/yyyy");
  for (const MarkCase& c : kMarkCases) {
    const std::string text = MoyToText(c.value, comma);
    if (text.empty()) continue;
    const auto back = comma.ParseDecimal(text);
    ASSERT_TRUE(back.has_value()) << text;
    EXPECT_NEAR(*back, c.value, std::abs(c.value) * 1e-14) << text;
  }
}

TEST(MarkTexts, GivesWhatMoyToTextGivesForEveryMarkAskedAgainAndAgain) {
  // MarkTexts makes its texts with the process's own settings.
  MarkTexts texts;
  for (int round = 0; round < 2; ++round) {
    for (const MarkCase& c : kMarkCases) {
      SCOPED_TRACE(c.stop);
      EXPECT_EQ(texts.Of(c.value), MoyToText(c.value));
    }
  }
  // More distinct marks than it keeps: each text is still the mark's own.
  for (int i = 0; i < 100000; i += 7) {
    const double mark = i / 100.0;
    ASSERT_EQ(texts.Of(mark), MoyToText(mark)) << mark;
  }
}

}  // namespace

}  // namespace eleve
