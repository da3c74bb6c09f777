#pragma once
// Secondary indexes added to a keyed student table, laid out as the BDE lays
// out those of a keyed table (a record file .Xnn and its index .Ynn per
// indexed column), filled by our engine with the records already there.

#include <string>
#include <vector>

namespace eleve {

// Adds one single-column secondary index over each of columns to the keyed
// table at path, named by the column's number in the table as the BDE names
// them; DataError when the table is not keyed or has no such column.
void AddSecondaryIndexes(const std::string& path, const std::vector<std::string>& columns);

}  // namespace eleve
