#pragma once
// What a run or a check learnt about one level that the school should fix:
// subject names, exam slots, columns left empty, texts cut or losing letters,
// students counted twice or not listed, classes without students, and target
// columns that are missing or refuse their value. Plain data; LevelWatcher
// gathers it, ReportText and ReportJson show it.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ArabicFold.h"
#include "WrittenColumns.h"

namespace eleve {

struct LevelReport {
  // One subject name of the level's row or a class row, with where it stands.
  struct SubjectName {
    std::string name;
    std::vector<std::string> places;  // "BACBEFM3", or the class name and "MA2"
    std::vector<uint8_t> subjects;    // every subject it is a variant of
    uint8_t usedAs = 0;               // the subject whose columns it fills; 0: none
    std::vector<SubjectHint> hints;   // when it is no variant of a subject with columns
  };
  // An exam slot of the level's row.
  struct ExamSlot {
    int slot = 0;
    std::string name;
    uint8_t subject = 0;   // the subject whose exam column reads it; 0: none
    std::string column;    // that column (EX1..EX13); empty: the slot is not read
  };
  // Why a column receives no value.
  enum class EmptyReason { NoExamSlot, NegativeMark, ClassLacksSubject, NoTrimesterRow, EmptyInSource };
  // A text kept only in part.
  struct TextLoss {
    std::string student;  // student code, name and first name
    std::string column;
    std::string given;
    std::string kept;
    int width = 0;
    bool cut = false;
    bool lostLetters = false;
  };
  // A column that could not take a value.
  struct Refusal {
    std::string column;
    bool missing = false;  // the table has no such column
    bool dropped = false;  // the run leaves the value out (date of birth); otherwise it stops
    int students = 0;
    std::string firstStudent;
    std::string firstValue;
    std::string message;
  };
  struct Twice {
    int32_t id = 0;
    std::string student;
    int times = 0;
  };

  bool written = false;  // a real run (what was written), not a check
  bool levelRead = false;  // the source opened and the level's run began
  int32_t counted = 0;   // the count query's students
  int32_t listed = 0;    // students walked class by class (records filled)
  int32_t classes = 0;
  std::vector<SubjectName> subjectNames;
  std::vector<ExamSlot> examSlots;
  // Column names in the order a reader expects: N2 before N10.
  struct ColumnOrder {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  // column -> reason -> students
  std::map<std::string, std::map<EmptyReason, int>, ColumnOrder> emptyColumns;
  std::vector<TextLoss> textLosses;
  std::vector<Refusal> refusals;
  std::vector<Twice> countedTwice;
  std::vector<std::string> classesWithoutStudents;
  int trimesterRowsSkipped = 0;  // rows whose IDMAT is outside 1..16
  std::vector<int32_t> skippedIdmats;  // each such IDMAT once

  // Columns of the table as it was that the run does not write and that
  // hold a value in at least one record: the run's new table leaves them
  // empty. A run keeps the old table as its previous generation, at
  // previousTable, which --restore-previous puts back.
  std::vector<ColumnValues> columnsNotWritten;
  std::string table;          // the target table's path
  std::string previousTable;  // where a run keeps the table it replaces
  // The table's copy in the user's VirtualStore (Windows), which a legacy
  // 32-bit program without a manifest reads instead of the table; empty: none.
  std::string virtualStoreCopy;

  int32_t NotListed() const { return counted > listed ? counted - listed : 0; }
  // Names that are no variant of any subject.
  int UnrecognisedNames() const;
  // True when nothing calls for a fix (columns left empty for want of a
  // slot, a subject or a source value are information only).
  bool Clean() const;
  // True when the report is worth a look after a run: something to fix,
  // or, once the level's run began, values typed into columns the run does
  // not write or a VirtualStore copy. A start request that ended in one of
  // the start messages replaced nothing: its message is all there is to see.
  bool WorthALook() const {
    return !Clean() || (levelRead && (!columnsNotWritten.empty() || !virtualStoreCopy.empty()));
  }
};

// Short English keys of the reasons, for the JSON report.
const char* EmptyReasonKey(LevelReport::EmptyReason reason);

}  // namespace eleve
