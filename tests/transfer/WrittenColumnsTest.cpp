// The columns a run writes, as the report counts them, against the sample
// table's own list of the columns the transfer writes: a column the run
// starts writing and the list forgets would be reported as holding values
// the run does not write.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/AsciiCase.h"
#include "SampleTargetLayout.h"
#include "WrittenColumns.h"

namespace eleve {

namespace {

std::set<std::string> Lowered(const std::vector<std::string>& names) {
  std::set<std::string> lowered;
  for (const std::string& name : names) lowered.insert(AsciiLowered(name));
  return lowered;
}

TEST(WrittenColumns, AreTheEightySevenColumnsOfTheStudentTableTheTransferWrites) {
  const std::set<std::string> written = Lowered(ColumnsTheRunWrites());
  EXPECT_EQ(ColumnsTheRunWrites().size(), 87u);
  EXPECT_EQ(written.size(), 87u) << "a column is listed twice";
  EXPECT_EQ(written, Lowered(EleveTransferColumns()));
}

}  // namespace

}  // namespace eleve
