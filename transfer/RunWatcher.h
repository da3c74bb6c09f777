#pragma once
// What a run tells an onlooker besides the window: where it stands in the
// level and what each column of a student's record received. The level
// report listens this way to a real run and to a check, which fills every
// record in memory only.

#include <cstdint>
#include <string>
#include <vector>

#include "WrittenColumns.h"

namespace eleve {

struct SourceDatasets;
class ParadoxTable;

class RunWatcher {
 public:
  virtual ~RunWatcher() = default;

  // Before the source is opened: the table's columns that the run does not
  // write and that hold a value in the table as it is (none: an empty list).
  virtual void TableRead(const std::string& tablePath, const std::vector<ColumnValues>& notWritten) {
    (void)tablePath;
    (void)notWritten;
  }
  // The source is open on the level's row and the target's columns are
  // known; the watcher may read both while the run goes on.
  virtual void RunBegins(SourceDatasets& source, ParadoxTable& target) = 0;
  // `TotC` stands on the next class, before its students are fetched.
  virtual void ClassBegins() = 0;
  // A record has been appended for the student `TOTE` stands on.
  virtual void RecordBegins() = 0;
  // The column took text (for an integer, its decimal digits).
  virtual void ValueSet(const char* column, const std::string& text) = 0;
  // The column could not take text: message is the failure's. dropped: the
  // run leaves the value out and carries on with the student; otherwise the
  // run stops there (a check carries on).
  virtual void ValueRefused(const char* column, const std::string& text, const std::string& message,
                            bool dropped) = 0;
  // A trimester row of the student whose IDMAT names no class subject number.
  virtual void TrimesterRowSkipped(int32_t idmat) = 0;
  // Every step has filled the record; it is posted next (not in a check).
  virtual void RecordFilled() = 0;
  // The last class is done; counted: what the count query gave.
  virtual void RunEnds(int32_t counted) = 0;
};

}  // namespace eleve
