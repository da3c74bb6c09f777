// Every character of the report's own texts has a glyph in the forms' font
// (Tahoma), as the Windows report window draws them: a character the font
// lacks shows as an empty box there (the arrow "←" did). The isolates that
// frame Latin runs are format characters, laid out and never drawn.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "LevelReport.h"
#include "platform/windows/WideText.h"
#include "ReportText.h"

namespace eleve {

namespace {

// A report with something in every group, each kind of line once.
LevelReport FullReport(bool written) {
  LevelReport report;
  report.written = written;
  report.counted = 26;
  report.listed = 25;
  report.classes = 2;
  LevelReport::SubjectName unknown{"التربية  البدنية", {"BACBEFM1", "4م1 MA3"}, {}, 0, {{10, "التربية البدنية", 1}}};
  LevelReport::SubjectName unlike{"شيء", {"4م1 MA4", "4م2 MA4", "4م3 MA4", "4م4 MA4", "4م5 MA4"}, {}, 0, {}};
  LevelReport::SubjectName known{"اللغة العربية", {"BACBEFM2"}, {4}, 4, {}};
  LevelReport::SubjectName noColumn{"الإعلام الآلي", {"BACBEFM3"}, {14}, 0, {}};
  report.subjectNames = {unknown, unlike, known, noColumn};
  report.examSlots = {{1, "اللغة العربية", 4, "EX1"}, {2, "شيء", 0, ""}};
  using Reason = LevelReport::EmptyReason;
  report.emptyColumns["MA3"] = {{Reason::NoExamSlot, 3}, {Reason::NegativeMark, 1}, {Reason::ClassLacksSubject, 2},
                                {Reason::NoTrimesterRow, 4}, {Reason::EmptyInSource, 5}};
  report.textLosses = {{"123450001 طالب", "nom", "عبد الرحمان", "عبد", 30, true, true}};
  report.refusals = {{"adresse", true, false, 2, "123450001 طالب", "", ""},
                     {"date_nais", false, true, 1, "123450002 طالب", "x", "Cannot convert 'x' to a date"}};
  report.countedTwice = {{2, "123450003 طالب2", 2}};
  report.classesWithoutStudents = {"4م2", "4م3"};
  report.trimesterRowsSkipped = 1;
  report.skippedIdmats = {17};
  report.table = "C:\\Program Files\\التوجيه\\ELEVE.DB";
  report.virtualStoreCopy = "C:\\Users\\م\\AppData\\Local\\VirtualStore\\Program Files\\التوجيه\\ELEVE.DB";
  return report;
}

// The characters of text that the font behind dc has no glyph for.
std::wstring Missing(HDC dc, const std::wstring& text) {
  std::vector<WORD> glyphs(text.size());
  GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
  std::wstring missing;
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    const bool drawn = c != L'\n' && c != 0x2066 && c != 0x2069;
    if (drawn && glyphs[i] == 0xFFFF && missing.find(c) == std::wstring::npos) missing += c;
  }
  return missing;
}

bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

TEST(ReportGlyphs, EveryCharacterOfTheReportHasAGlyphInTheFormsFont) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  HFONT font = CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma");
  ASSERT_NE(font, nullptr);
  const HGDIOBJ old = SelectObject(dc, font);
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, face);
  ASSERT_EQ(std::wstring(face), L"Tahoma") << "no Tahoma here to check against";

  std::string texts;
  for (const bool written : {true, false}) {
    texts += ReportText(FullReport(written), 1);  // 1: each group cut short, with its "… و" line
    texts += ReportText(FullReport(written), 0);
    texts += ShortReportText(FullReport(written));
  }
  const std::wstring missing = Missing(dc, platform::WideFromUtf8(texts));
  std::string shown;
  for (const wchar_t c : missing) shown += "U+" + std::to_string(static_cast<unsigned>(c)) + " ";
  EXPECT_TRUE(missing.empty()) << "Tahoma has no glyph for: " << shown;
  // The check sees a missing glyph: wine's Tahoma has no arrows.
  if (UnderWine()) EXPECT_EQ(Missing(dc, L"\u2190"), L"\u2190");

  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
}

}  // namespace

}  // namespace eleve
