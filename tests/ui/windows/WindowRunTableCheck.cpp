// The student table that the Windows window's keyboard-driven run wrote under
// wine, read back on Linux with pxlib: a reader that is not ours sees every
// student. scripts/windows.sh keeps the table (ELEVE_WINDOW_RUN_TABLE) and
// runs this afterwards; without a kept table there is nothing to check.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "PxlibTable.h"

namespace eleve {

namespace {

TEST(WindowRunTableCheck, PxlibReadsEveryStudentTheWindowsWindowWrote) {
  const char* path = std::getenv("ELEVE_WINDOW_RUN_TABLE");
  if (path == nullptr || *path == '\0') GTEST_SKIP() << "no table kept by a Windows window run";
  PxlibTable table(path);
  int code = -1;
  for (size_t i = 0; i < table.Fields().size(); ++i)
    if (table.Fields()[i].name == "CODE_E") code = static_cast<int>(i);
  ASSERT_GE(code, 0);
  std::vector<std::string> codes;
  for (const PxlibRow& row : table.Rows()) codes.push_back(row[code].value_or(""));
  // The keyboard-driven run's school: code 12345, five students.
  EXPECT_EQ(codes, (std::vector<std::string>{"123450001", "123450002", "123450003", "123450004", "123450005"}));
  EXPECT_EQ(table.RecordCount(), 5);
  EXPECT_TRUE(table.Errors().empty());
}

}  // namespace

}  // namespace eleve
