#pragma once
// A readable listing of student records read back from ELEVE.DB: the main
// columns of each record, labelled, or every column with its name.

#include <string>
#include <vector>

#include "paradox/ParadoxReader.h"

namespace eleve {

// The labelled main columns (code, names, class, birth, streams and the
// mathematics and Arabic marks) of rows first..first+count-1, out of total.
std::string ListMainColumns(const std::vector<ParadoxRow>& rows, int count);

// Every column of the given rows, one "name: value" line each.
std::string ListAllColumns(const std::vector<std::string>& names,
                           const std::vector<ParadoxRow>& rows, int count);

}  // namespace eleve
