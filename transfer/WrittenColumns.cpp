/*
 * Finds the values a run would leave behind: the names of the columns it sets are gathered into
 * one list, the table's field names are checked against it, and the rows are then scanned for
 * values in the remaining columns.
 */
#include "WrittenColumns.h"

#include "MarkColumns.h"
#include "paradox/ParadoxReader.h"

namespace eleve {

namespace {

// SetStandardInfo's columns, in the order it sets them.
const char* const kStandardColumns[] = {
    "CODE_E", "SEXE",   "nom",     "prenom",  "class",       "nom francais", "date_nais",  "lieu_nais", "adresse",
    "prof_p", "prof_m", "nbf_m",   "nbf_f",   "v1",          "afect_prof2",  "afect_vuvo", "afect_prof",
};

std::vector<std::string> MakeColumnList() {
  std::vector<std::string> columns(std::begin(kStandardColumns), std::end(kStandardColumns));
  for (const AnnualStep& step : kAnnualSteps) {
    columns.emplace_back(step.averageColumn);
    // A step may have no exam column; a null pointer must not reach the std::string constructor.
    if (step.examColumn) columns.emplace_back(step.examColumn);
  }
  for (const TrimesterSubject& subject : kTrimesterSubjects)
    for (const char* column : subject.columns) columns.emplace_back(column);
  return columns;
}

bool RunWrites(const std::string& column) {
  for (const std::string& written : ColumnsTheRunWrites())
    if (SameColumnName(written, column)) return true;
  return false;
}

}  // namespace

const std::vector<std::string>& ColumnsTheRunWrites() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<std::string> columns = MakeColumnList();
  return columns;
}

std::vector<ColumnValues> ColumnsNotWrittenHoldingValues(const std::string& tablePath) {
  const ParadoxReader reader(tablePath);
  const std::vector<std::string> names = reader.FieldNames();
  std::vector<ColumnValues> counts;
  // counts[c] and at[c] describe the same column, so the two grow together: if only fields 3 and 7
  // are left over, at is {3, 7}.
  std::vector<size_t> at;  // the column's place in the record
  for (size_t i = 0; i < names.size(); ++i) {
    if (RunWrites(names[i])) continue;
    counts.push_back({names[i], 0});
    at.push_back(i);
  }
  // With no column left over, the rows are not read.
  if (counts.empty()) return counts;
  for (const ParadoxRow& row : reader.ReadRows())
    for (size_t c = 0; c < counts.size(); ++c) {
      const auto& value = row.Values()[at[c]];
      if (value && !value->empty()) ++counts[c].records;
    }
  std::vector<ColumnValues> holding;
  for (ColumnValues& column : counts)
    if (column.records > 0) holding.push_back(std::move(column));
  return holding;
}

}  // namespace eleve
