#include "common/RegionalSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace eleve {

namespace {

const RegionalSettings kDot('.', "dd/MM/yyyy");
const RegionalSettings kComma(',', "dd/MM/yyyy");

struct GeneralCase {
  double value;
  const char* text;
};

TEST(FormatGeneral, FifteenSignificantDigitsFixedOrScientific) {
  const GeneralCase cases[] = {
      {12.5, "12.5"},
      {10, "10"},
      {0, "0"},
      {-0.0, "0"},
      {9.75, "9.75"},
      {1.0 / 3, "0.333333333333333"},
      {20.0 / 3, "6.66666666666667"},
      {0.0001, "0.0001"},
      {0.00005, "5E-5"},
      {1e15, "1E15"},
      {999999999999999, "999999999999999"},
      {1000000000000005, "1.00000000000001E15"},  // half up, not to even
      {0.1 + 0.2, "0.3"},
      {123456789012345678.0, "1.23456789012346E17"},
      {-2.5, "-2.5"},
      {0.00012345, "0.00012345"},
      {100, "100"},
      {9.9999999999999999, "10"},
  };
  for (const auto& c : cases) EXPECT_EQ(kDot.FormatGeneral(c.value), c.text) << c.value;
}

TEST(FormatGeneral, UsesTheDecimalSeparator) {
  EXPECT_EQ(kComma.FormatGeneral(12.5), "12,5");
  EXPECT_EQ(kComma.FormatGeneral(1.5e-7), "1,5E-7");
}

TEST(ParseDecimal, AcceptsOnlyTheOwnSeparator) {
  EXPECT_EQ(kDot.ParseDecimal("12.5"), 12.5);
  EXPECT_EQ(kDot.ParseDecimal(" -3 "), -3.0);
  EXPECT_EQ(kDot.ParseDecimal("5E-5"), 5e-5);
  EXPECT_EQ(kComma.ParseDecimal("12,5"), 12.5);
  EXPECT_FALSE(kComma.ParseDecimal("12.5"));
  EXPECT_FALSE(kDot.ParseDecimal(""));
  EXPECT_FALSE(kDot.ParseDecimal("1.2.3"));
  EXPECT_FALSE(kDot.ParseDecimal("abc"));
}

TEST(ParseDecimal, ReadsBackEveryGeneralText) {
  for (double v : {0.0, 12.5, 1.0 / 3, 20.0 / 3, 5e-5, 1e15, 17.25})
    for (const RegionalSettings* s : {&kDot, &kComma}) {
      auto back = s->ParseDecimal(s->FormatGeneral(v));
      ASSERT_TRUE(back) << v;
      EXPECT_NEAR(*back, v, std::fabs(v) * 1e-14);
    }
}

TEST(Dates, ShortDateKeepsTheWholeYear) {
  const RegionalSettings us('.', "MM/dd/yyyy");
  CivilDateTime birth{2012, 3, 4};
  EXPECT_EQ(kDot.FormatDate(birth), "04/03/2012");
  EXPECT_EQ(us.FormatDate(birth), "03/04/2012");
  EXPECT_EQ(us.ParseDate("03/04/2012"), birth);
  EXPECT_EQ(kDot.ParseDate("4-3-2012"), birth);
  EXPECT_EQ(kDot.ParseDate("04/03/12"), birth);
  EXPECT_EQ(kDot.ParseDate("04/03/99")->year, 1999);
  EXPECT_FALSE(kDot.ParseDate("31/02/2012"));
  EXPECT_FALSE(kDot.ParseDate("2012"));
  EXPECT_FALSE(kDot.ParseDate(""));
  EXPECT_FALSE(kDot.ParseDate("04/03/2012x"));
}

TEST(Dates, TimeOfDayFollowsOnlyWhenNotMidnight) {
  EXPECT_EQ(kDot.FormatDateTime({2012, 3, 4}), "04/03/2012");
  EXPECT_EQ(kDot.FormatDateTime({2012, 3, 4, 13, 5, 9}), "04/03/2012 13:05:09");
}

TEST(WholeNumber, BlanksSignAndLeadingZeros) {
  EXPECT_EQ(ParseWholeNumber(" 2"), 2);
  EXPECT_EQ(ParseWholeNumber("04"), 4);
  EXPECT_EQ(ParseWholeNumber("-7"), -7);
  EXPECT_EQ(ParseWholeNumber("+7"), 7);
  EXPECT_EQ(ParseWholeNumber("-2147483648"), INT32_MIN);
  EXPECT_FALSE(ParseWholeNumber("2 "));
  EXPECT_FALSE(ParseWholeNumber(""));
  EXPECT_FALSE(ParseWholeNumber("-"));
  EXPECT_FALSE(ParseWholeNumber("2147483648"));
  EXPECT_FALSE(ParseWholeNumber("x1"));
}

}  // namespace

}  // namespace eleve
