#pragma once
// The columns a run writes into every student's record, and what the table
// holds in its other columns: values the school typed in the orientation
// program, which a run does not carry into the new table.

#include <string>
#include <vector>

namespace eleve {

// A column of the table that the run does not write, with the number of
// records that hold a value in it.
struct ColumnValues {
  std::string column;
  int records = 0;
};

// The 87 columns the record-filling steps set, as the run names them.
const std::vector<std::string>& ColumnsTheRunWrites();

// Reads the table at path (reading only) and returns, in column order, the
// columns the run does not write that hold a value (neither blank nor empty
// text) in at least one record. DataError when the table cannot be read.
std::vector<ColumnValues> ColumnsNotWrittenHoldingValues(const std::string& tablePath);

}  // namespace eleve
