// The built headless command run under the locales of a school's own machine
// (Arabic ones whose date formats name the month or the weekday, a Turkish
// one whose letter case differs from ASCII's), on real files: every student
// is written whole, birth dates and marks read back as the right days and
// values from date and number columns and from text columns alike.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "paradox/ParadoxReader.h"
#include "common/RegionalSettings.h"
#include "RunTestSupport.h"
#include "SourceFixture.h"
#include "TempDir.h"

namespace eleve {

namespace {

struct Pupil {
  CivilDateTime birth;
  double mark;  // M1, the mathematics average (column N1)
};

// Birth dates with days and months on both sides of 12, a 29 February.
const Pupil kPupils[] = {{{2009, 6, 19}, 9.5}, {{2008, 2, 29}, 10.25}, {{2010, 12, 1}, 12.345}, {{2011, 1, 13}, 0}};

void WriteSchool(const std::string& path) {
  SourceFixture source(path);
  source.AddLevel({"رياضيات"});
  const std::vector<std::string> subjects(13, "فلسفة");
  source.AddClass(1, 20, "4م1", subjects);
  int id = 0;
  for (const Pupil& pupil : kPupils) {
    ++id;
    SourceFixture::Student s = PlainStudent(id, id, 20);
    s.prenom = "اسم";
    s.lieun = "وهران";
    s.daten = pupil.birth;
    s.m[0] = pupil.mark;
    source.AddStudent(s);
  }
}

std::string IsoDate(const CivilDateTime& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

ChildResult RunUnder(const std::string& locale, const std::string& source, const std::string& target,
                     const std::string& schoolCode) {
  return RunChild(ELEVE_CLI_PATH, {"--source", source, "--target", target, "--school-code", schoolCode},
                  {{"LC_ALL", locale}, {"ISC_USER", "SYSDBA"}, {"ISC_PASSWORD", "locale-run-secret"}});
}

TEST(LocaleRun, BirthDatesAndMarksReadBackUnderEveryUsersLocale) {
  const struct {
    const char* locale;
    bool textColumns;  // date_nais and N1 as text columns, else a date and a number column
  } cases[] = {
      {"ar_DZ.UTF-8", false}, {"ar_DZ.UTF-8", true}, {"ar_SA.UTF-8", false}, {"ar_SA.UTF-8", true},
      {"ar_MA.UTF-8", true},  {"tr_TR.UTF-8", false}, {"tr_TR.UTF-8", true},  {"fr_FR.UTF-8", true},
      {"C.UTF-8", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + (c.textColumns ? " text columns" : " date and number columns"));
    const std::optional<RegionalSettings> regional = RegionalSettings::OfLocale(c.locale);
    ASSERT_TRUE(regional) << "install locales-all";
    TempDir dir;
    const std::string source = dir.File("data.ib");
    const std::string target = dir.File("ELEVE.DB");
    WriteSchool(source);
    if (c.textColumns) {
      WriteStudentTableWithText(target, {"date_nais", "N1"});
    } else {
      WriteStudentTable(target);
    }

    const ChildResult result = RunUnder(c.locale, source, target, "31000");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "written=4 classes=1\n");

    const std::vector<ParadoxRow> rows = TargetRows(target);
    ASSERT_EQ(rows.size(), std::size(kPupils));
    for (size_t i = 0; i < rows.size(); ++i) {
      const Pupil& pupil = kPupils[i];
      EXPECT_EQ(rows[i].Text("CODE_E"), "31000000" + std::to_string(i + 1));
      EXPECT_EQ(rows[i].Text("prenom"), "اسم");
      EXPECT_EQ(rows[i].Text("lieu_nais"), "وهران");
      const std::string date = rows[i].Text("date_nais").value_or("");
      const std::string mark = rows[i].Text("N1").value_or("");
      if (c.textColumns) {
        // The text the locale wrote: numeric, the whole year, and read back as the day.
        EXPECT_NE(date.find(std::to_string(pupil.birth.year)), std::string::npos) << date;
        EXPECT_EQ(regional->ParseDate(date), pupil.birth) << date;
        EXPECT_EQ(regional->ParseDecimal(mark), pupil.mark) << mark;
      } else {
        EXPECT_EQ(date, IsoDate(pupil.birth));
        EXPECT_EQ(std::strtod(mark.c_str(), nullptr), pupil.mark) << mark;
      }
    }
  }
}

// A school code typed in Arabic-Indic or Eastern Arabic-Indic digits is the
// same number in the windows-1256 table: ASCII digits, not question marks.
TEST(LocaleRun, ASchoolCodeInArabicIndicDigitsIsWrittenInAsciiDigits) {
  const struct {
    const char* schoolCode;
    const char* firstCode;
  } cases[] = {
      {"\u0661\u0662\u0663\u0664\u0665", "123450001"},
      {"\u06F0\u06F7\u06F1", "0710001"},
      {"\u0661\u0662\u06B3", "12?0001"},  // a letter windows-1256 lacks stays '?'
      {"\u0661\u0662\u0645", "12\u06450001"},  // one it holds stays itself
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.schoolCode);
    TempDir dir;
    const std::string source = dir.File("data.ib");
    const std::string target = dir.File("ELEVE.DB");
    WriteSchool(source);
    WriteStudentTable(target);
    const ChildResult result = RunUnder("ar_DZ.UTF-8", source, target, c.schoolCode);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<ParadoxRow> rows = TargetRows(target);
    ASSERT_EQ(rows.size(), std::size(kPupils));
    EXPECT_EQ(rows.front().Text("CODE_E"), c.firstCode);
  }
}

}  // namespace

}  // namespace eleve
