// Alpha text in the code pages of real tables: written from UTF-8 straight
// into the table's code page (a character it lacks becomes '?', a digit it
// lacks the ASCII digit), read back
// by our reader, and held as the bytes the code page gives (checked by pxlib).

#include <gtest/gtest.h>

#include "IconvBytes.h"
#include "paradox/ParadoxCreate.h"
#include "paradox/ParadoxReader.h"
#include "paradox/ParadoxTable.h"
#include "PxlibTable.h"
#include "TempDir.h"

namespace eleve {

namespace {

struct CodePageCase {
  int codePage;
  std::string text;     // written
  std::string readBack;  // what our reader gives back
  std::string bytes;     // held in the file; empty: iconv's bytes of readBack in the code page
};

class AlphaInCodePage : public ::testing::TestWithParam<CodePageCase> {};

TEST_P(AlphaInCodePage, WritesTheCodePagesBytes) {
  const CodePageCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.File("CP.DB");
  ParadoxCreateOptions options;
  options.codePage = c.codePage;
  CreateParadoxTable(path, {{"Name", ParadoxType::Alpha, 40}}, options);
  ParadoxTable table;
  table.SetTableName(path);
  table.Open();
  table.Append();
  table.FieldByName("name").SetAsString(c.text);
  table.Post();
  table.Close();

  const auto rows = ParadoxReader(path).ReadRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Text("Name"), c.readBack);
  const std::string expected = c.bytes.empty() ? IconvBytes(c.readBack, c.codePage) : c.bytes;
  PxlibTable pxlib(path);
  EXPECT_EQ(pxlib.Rows().at(0)[0], expected);
}

INSTANTIATE_TEST_SUITE_P(
    TableCodePages, AlphaInCodePage,
    ::testing::Values(
        CodePageCase{1256, "مدرسة النجاح المتوسطة", "مدرسة النجاح المتوسطة", ""},
        CodePageCase{1256, "élève à l'école", "élève à l'école", ""},
        CodePageCase{1256, "日本 ok", "?? ok", ""},
        // DOS 864 holds Arabic letters only as presentation forms.
        CodePageCase{864, "مدرسة", "\uFEE1\uFEA9\uFEAD\uFEB1\uFE93", ""},
        // DOS 720, which iconv lacks: ba, alif, ba, then dal and ya by its table.
        CodePageCase{720, "باب دي", "باب دي", "\xA0\x9F\xA0 \xA7\xEF"},
        CodePageCase{437, "Ünïcode élève", "Ünïcode élève", ""},
        CodePageCase{437, "سعيد", "????", ""},
        CodePageCase{850, "Ñandú Øre", "Ñandú Øre", ""},
        CodePageCase{1252, "œuvre 5 €", "œuvre 5 €", ""},
        // Arabic-Indic and Eastern Arabic-Indic digits where the code page
        // lacks them: the ASCII digits of the same value; letters it lacks
        // still become '?'. DOS 864 holds the Arabic-Indic digits themselves.
        CodePageCase{1256, "\u0661\u0662\u0663\u0664\u0665 \u06F6\u06F7\u06F8\u06F9\u06F0", "12345 67890", ""},
        CodePageCase{1256, "\u0642\u0633\u0645 \u0663\u0660 \u06B3", "\u0642\u0633\u0645 30 ?", ""},
        CodePageCase{437, "\u0669\u06F9 \u0633", "99 ?", ""},
        CodePageCase{1252, "n\u00B0 \u0664\u06F2", "n\u00B0 42", ""},
        CodePageCase{864, "\u0661\u0662\u0663", "\u0661\u0662\u0663", ""},
        CodePageCase{864, "\u06F4\u06F5", "45", ""},
        CodePageCase{932, "\u0661\u0662 \u65E5\u672C", "12 \u65E5\u672C", ""}));

}  // namespace

}  // namespace eleve
