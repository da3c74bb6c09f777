// The Windows window's conversions: the application's title from the program
// file's name (the general error box's caption) and the file dialogs'
// filters from the forms' descriptions.

#include <gtest/gtest.h>

#include <string>

#include "FileDialogs.h"
#include "GeneralErrorBox.h"
#include "MainForm.h"
#include "ReportForm.h"

namespace eleve::win {

namespace {

TEST(WindowTextsTest, TheApplicationTitleIsTheProgramNameUpToItsFirstFullStopInLowerCaseAfterItsFirstLetter) {
  const struct {
    std::wstring program;
    std::string title;
  } cases[] = {
      {L"C:\\Program Files\\eleve\\eleve-transfer.exe", "eleve-transfer"},
      {L"C:\\Tools\\ELEVE-TRANSFER.EXE", "Eleve-transfer"},
      {L"D:\\a.b\\Transfer.Copy.exe", "Transfer"},
      {L"Z:/work/build/Eleve", "Eleve"},
      {L"C:\\x\\.exe", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ApplicationTitle(c.program), c.title);
}

TEST(WindowTextsTest, FiltersBecomeTheSystemsWithEachLetterPairAsOneLetter) {
  const struct {
    const char* filter;
    std::wstring system;
  } cases[] = {
      {kMainForm.targetFilter, std::wstring(L"eleve.db\0eleve.db\0\0", 19)},
      {kMainForm.sourceFilter, std::wstring(L"*.Ib\0*.ib\0\0", 11)},
      {kReportForm.saveFilter, std::wstring(L"*.txt\0*.txt\0\0", 13)},
  };
  for (const auto& c : cases) EXPECT_EQ(SystemFilter(c.filter), c.system) << c.filter;
}

}  // namespace

}  // namespace eleve::win
