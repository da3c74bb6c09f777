// The regional settings of every locale the machine has, each put through a
// real student-like table: birth dates written into a date column and into a
// windows-1256 text column, marks into a number column and into such a text
// column, then read back from the file. Every locale must write numeric dates
// with a four-digit year and marks in ASCII, and read back what it wrote.

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "paradox/ParadoxCreate.h"
#include "paradox/ParadoxReader.h"
#include "paradox/ParadoxTable.h"
#include "common/RegionalSettings.h"
#include "platform/UserLocale.h"
#include "TempDir.h"

namespace eleve {

namespace {

std::vector<std::string> MachineLocales() { return platform::InstalledLocaleNames(); }

std::string FourDigits(int year) {
  std::string digits = std::to_string(year);
  return std::string(4 - digits.size(), '0') + digits;
}

std::string IsoDate(const CivilDateTime& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%s-%02d-%02d", FourDigits(d.year).c_str(), d.month, d.day);
  return text;
}

bool AsciiDigitsAndOneOf(const std::string& text, const char* others) {
  for (char c : text)
    if (!(c >= '0' && c <= '9') && std::string(others).find(c) == std::string::npos) return false;
  return true;
}

// The ends of what a date column holds, and typical birth dates of pupils
// (days and months on both sides of 12, the end of February of a leap year).
const CivilDateTime kDates[] = {{1, 1, 1},     {9999, 12, 31}, {2009, 6, 19}, {2008, 2, 29},
                                {2010, 12, 1}, {2011, 1, 13},  {1999, 12, 31}};
const double kMarks[] = {0, 9.5, 10.25, 12.345, 1000000000000005.0, 17.75, 0.0001};

// The machine's name of a locale, as POSIX or Windows spells it; empty when
// it has neither.
std::string NameOnThisMachine(const std::vector<std::string>& names, const char* posix, const char* windows) {
  for (const char* name : {posix, windows})
    if (std::find(names.begin(), names.end(), name) != names.end()) return name;
  return {};
}

bool WindowsNames(const std::vector<std::string>& names) {
  return std::find(names.begin(), names.end(), "ar-DZ") != names.end();
}

TEST(EveryLocale, TheMachineHasTheLocalesOfOurUsers) {
  const std::vector<std::string> names = MachineLocales();
  const std::pair<const char*, const char*> wanted[] = {{"ar_DZ.utf8", "ar-DZ"}, {"ar_SA.utf8", "ar-SA"},
                                                        {"ar_MA.utf8", "ar-MA"}, {"fr_FR.utf8", "fr-FR"},
                                                        {"tr_TR.utf8", "tr-TR"}, {"ps_AF", "ps-AF"}};
  for (const auto& [posix, windows] : wanted)
    EXPECT_NE(NameOnThisMachine(names, posix, windows), "") << posix << ": install locales-all";
}

// Locales whose own formats name months or weekdays, use other digits or
// another decimal separator: the derived numeric forms. Each system states
// its own formats (glibc's and Windows' locale data differ in places: the
// Turkish separator, the Arabic decimal separator of Algeria and Morocco),
// and the rules give each the numeric form of its own.
struct DerivedCase {
  const char* locale;
  const char* shortDate;
  char decimal;
};

const DerivedCase kPosixCases[] = {
    {"C", "MM/dd/yyyy", '.'},
    {"en_US.UTF-8", "MM/dd/yyyy", '.'},
    {"fr_FR.UTF-8", "dd/MM/yyyy", ','},
    {"de_DE.UTF-8", "dd.MM.yyyy", ','},
    {"tr_TR.UTF-8", "dd-MM-yyyy", ','},
    {"sv_SE.UTF-8", "yyyy-MM-dd", ','},
    {"ar_DZ.UTF-8", "dd/MM/yyyy", '.'},  // "%d %b, %Y"
    {"ar_SA.UTF-8", "dd/MM/yyyy", '.'},  // "%A %e %B %Y"
    {"ar_MA.UTF-8", "dd/MM/yyyy", '.'},
    {"ja_JP.UTF-8", "yyyy/MM/dd", '.'},  // "%Y年%m月%d日"
    {"ps_AF", "yyyy/MM/dd", '.'},        // radix U+066B, thousands U+066C
    {"fa_IR", "yyyy/MM/dd", '.'},        // alternative digits "%Oy/%Om/%Od"
};

const DerivedCase kWindowsCases[] = {
    {"en-US", "MM/dd/yyyy", '.'},  // "M/d/yyyy"
    {"fr-FR", "dd/MM/yyyy", ','},
    {"de-DE", "dd.MM.yyyy", ','},  // "d.M.yyyy"
    {"tr-TR", "dd.MM.yyyy", ','},
    {"sv-SE", "yyyy-MM-dd", ','},
    {"ar-DZ", "dd/MM/yyyy", ','},  // "d\u200F/M\u200F/yyyy": right-to-left marks
    {"ar-SA", "dd/MM/yyyy", '.'},
    {"ar-MA", "dd/MM/yyyy", ','},
    {"ja-JP", "yyyy/MM/dd", '.'},  // "yyyy/M/d"
    {"ps-AF", "yyyy-MM-dd", ','},
    {"fa-IR", "yyyy/MM/dd", '.'},
};

TEST(EveryLocale, DerivesANumericDateInTheLocalesOrder) {
  const bool windows = WindowsNames(MachineLocales());
  const auto check = [](const DerivedCase& c) {
    const std::optional<RegionalSettings> settings = RegionalSettings::OfLocale(c.locale);
    ASSERT_TRUE(settings) << c.locale;
    EXPECT_EQ(settings->ShortDateFormat(), c.shortDate) << c.locale;
    EXPECT_EQ(settings->DecimalSeparator(), c.decimal) << c.locale;
    EXPECT_EQ(settings->LongTimeFormat(), "HH:mm:ss") << c.locale;
  };
  if (windows) {
    for (const DerivedCase& c : kWindowsCases) check(c);
  } else {
    for (const DerivedCase& c : kPosixCases) check(c);
  }
}

TEST(EveryLocale, DatesAndMarksGoThroughATableAndReadBackEqual) {
  const std::vector<std::string> names = MachineLocales();
  ASSERT_FALSE(names.empty());
  TempDir dir;
  const std::string path = dir.File("LOCALES.DB");
  ParadoxCreateOptions options;
  options.codePage = 1256;
  CreateParadoxTable(path, {{"Birth", ParadoxType::Date, 0}, {"BirthText", ParadoxType::Alpha, 20}, {"Mark", ParadoxType::Number, 0}, {"MarkText", ParadoxType::Alpha, 30}},
                     options);
  ParadoxTable table("Table1");
  table.SetTableName(path);
  table.Open();

  struct Written {
    std::string locale;
    const CivilDateTime* date;
    double mark;
    std::string dateText, markText;
  };
  std::vector<Written> written;
  std::vector<RegionalSettings> settingsOf;
  const size_t rowsPerLocale = std::max(std::size(kDates), std::size(kMarks));
  for (const std::string& name : names) {
    const std::optional<RegionalSettings> settings = RegionalSettings::OfLocale(name);
    ASSERT_TRUE(settings) << name;
    table.SetRegionalSettings(*settings);
    for (size_t i = 0; i < rowsPerLocale; ++i) {
      const CivilDateTime& date = kDates[i % std::size(kDates)];
      const double mark = kMarks[i % std::size(kMarks)];
      Written w{name, &date, mark, settings->FormatDate(date), settings->FormatGeneral(mark)};
      // Numeric, with the whole year, nothing but digits and one separator.
      EXPECT_NE(w.dateText.find(FourDigits(date.year)), std::string::npos) << name << " " << w.dateText;
      EXPECT_TRUE(AsciiDigitsAndOneOf(w.dateText, "/-.")) << name << " " << w.dateText;
      EXPECT_TRUE(AsciiDigitsAndOneOf(w.markText, ".,E")) << name << " " << w.markText;
      EXPECT_EQ(settings->ParseDate(w.dateText), date) << name << " " << w.dateText;
      // A timestamp's time of day follows in 24 hours.
      CivilDateTime evening = date;
      evening.hour = 21;
      evening.minute = 5;
      evening.second = 9;
      EXPECT_EQ(settings->FormatDateTime(evening), w.dateText + " 21:05:09") << name;

      table.Append();
      table.FieldByName("Birth").SetAsString(w.dateText);
      table.FieldByName("BirthText").SetAsString(w.dateText);
      table.FieldByName("Mark").SetAsString(w.markText);
      table.FieldByName("MarkText").SetAsString(w.markText);
      table.Post();
      written.push_back(std::move(w));
    }
    settingsOf.push_back(*settings);
  }
  table.Close();

  const std::vector<ParadoxRow> rows = ParadoxReader(path).ReadRows();
  ASSERT_EQ(rows.size(), written.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const Written& w = written[i];
    const RegionalSettings& settings = settingsOf[i / rowsPerLocale];
    const std::string where = w.locale + " " + w.dateText + " " + w.markText;
    EXPECT_EQ(rows[i].Text("Birth"), IsoDate(*w.date)) << where;
    // The text column holds the text unchanged (no '?'), and it reads back as the day.
    ASSERT_EQ(rows[i].Text("BirthText"), w.dateText) << where;
    EXPECT_EQ(settings.ParseDate(w.dateText), *w.date) << where;
    ASSERT_EQ(rows[i].Text("MarkText"), w.markText) << where;
    // The number column holds the value of the mark text: the mark itself
    // when it has at most 15 significant digits, else its 15-digit rounding,
    // which formats to the same text again.
    const std::optional<double> value = settings.ParseDecimal(w.markText);
    ASSERT_TRUE(value) << where;
    if (w.mark != 1000000000000005.0) EXPECT_EQ(*value, w.mark) << where;
    EXPECT_EQ(settings.FormatGeneral(*value), w.markText) << where;
    EXPECT_EQ(std::strtod(rows[i].Text("Mark").value_or("").c_str(), nullptr), *value) << where;
  }
}

}  // namespace

}  // namespace eleve
