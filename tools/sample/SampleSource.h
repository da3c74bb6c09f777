#pragma once
// The sample pedagogy database: the layout of its five tables (shared with the
// test fixture) and a generator of a realistic level of classes and students.

#include <cstdint>
#include <string>
#include <vector>

namespace eleve {

// The statements that make TOTB, TOTC, TOTE, ORIENT and TMPNPR in a dialect-1
// database of default character set NONE, one statement per element.
const std::vector<std::string>& PedagogyTableStatements();
// The indexes the legacy program keeps on the keys the statements join and
// filter by (class of a student, student of an orient and a trimester row).
const std::vector<std::string>& PedagogyIndexStatements();

// Pieces of the insert statements into those tables: "?, ?, ..." for count
// parameters, and ", PREFIX1, ..., PREFIXlast" for numbered columns.
std::string SqlParameterList(size_t count);
std::string SqlNumberedColumns(const std::string& prefix, int last);

struct SampleSourceOptions {
  int students = 120;  // over all classes of the level
  int classes = 4;
  uint32_t seed = 1;
  // Subjects (and so trimester rows per student) of every class, 1 to 14;
  // 0 lets classes differ as schools do (13 or 14).
  int subjectsPerClass = 0;
};

// What the generator wrote, for its caller's summary.
struct SampleSourceSummary {
  int students = 0;
  int classes = 0;
  int trimesterRows = 0;
};

// Creates (or replaces) the database file at path with one level (53) of
// options.classes classes sharing options.students students, each with an
// orient row and about 14 trimester rows. Raises DataError on failure.
SampleSourceSummary WriteSampleSource(const std::string& path, const SampleSourceOptions& options);

}  // namespace eleve
