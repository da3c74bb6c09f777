#pragma once
// Every row of the five tables of a pedagogy database, read with a generic
// select of all their columns, to show that a run left the source as it was.

#include <map>
#include <string>
#include <vector>

namespace eleve {

struct SourceTableContent {
  std::vector<std::string> columns;             // in the table's own order
  std::vector<std::vector<std::string>> rows;  // sorted; NULL reads "<NULL>"
  bool operator==(const SourceTableContent&) const = default;
};

// Table name -> its content, for TOTB, TOTC, TOTE, ORIENT and TMPNPR, read
// through the pedagogy store at `connectString` (a path or host:path) with
// ISC_USER and ISC_PASSWORD as they stand.
std::map<std::string, SourceTableContent> ReadSourceTables(const std::string& connectString);

}  // namespace eleve
