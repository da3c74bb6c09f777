#pragma once
// The pedagogy database as the transfer reads it: the connection `db`, the
// level's row `TOTB`, the classes `TotC`, the students of the current class
// `TOTE`, the trimester rows of the current student `TOTN` and the count query
// `fibQuery`, each with its statement and master. The run, the benchmarks and
// the tests all read the source through this one set.

#include "source/SourceDatabase.h"

namespace eleve {

struct SourceDatasets {
  SourceDatasets();

  // Connects and opens the four datasets in the order the start request
  // opens them (`TOTE` follows `TotC`, `TOTN` follows `TOTE`); raises DataError.
  void OpenDatasets();

  SourceDatabase db;
  SourceDataset TOTB;
  SourceDataset TotC;
  SourceDataset TOTE;
  SourceDataset TOTN;
  SourceQuery fibQuery;
};

}  // namespace eleve
