// The program as an Arabic-speaking user runs it: with the user's locale set
// to Algerian Arabic (LC_ALL on POSIX; on Windows, wine's user locale, which
// follows LANG), the settings the program reads once write dates as numbers
// with the whole year and marks with a full stop or a comma, and read them back.

#include <gtest/gtest.h>

#include "common/RegionalSettings.h"

namespace eleve {

namespace {

TEST(ArabicUser, WritesNumericDatesAndReadsThemBack) {
  const RegionalSettings& settings = RegionalSettings::Current();
  const CivilDateTime birth{2009, 6, 19};
  EXPECT_EQ(settings.ShortDateFormat(), "dd/MM/yyyy");
  EXPECT_EQ(settings.FormatDate(birth), "19/06/2009");
  EXPECT_EQ(settings.ParseDate(settings.FormatDate(birth)), birth);
}

TEST(ArabicUser, WritesMarksWithAnAsciiSeparator) {
  const RegionalSettings& settings = RegionalSettings::Current();
  ASSERT_TRUE(settings.DecimalSeparator() == '.' || settings.DecimalSeparator() == ',');
  const std::string mark = settings.FormatGeneral(12.75);
  EXPECT_EQ(mark, std::string("12") + settings.DecimalSeparator() + "75");
  EXPECT_EQ(settings.ParseDecimal(mark), 12.75);
}

}  // namespace

}  // namespace eleve
