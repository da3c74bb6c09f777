#pragma once
// The transfer of one level's students from the pedagogy database into the
// orientation program's student table, free of any window: the start request,
// the run and the three record-filling steps. The window class inherits it,
// implements RunView and wires its Start button to Start; the headless
// command owns one with a console RunView.

#include <cstdint>
#include <memory>
#include <string>

#include "MarkText.h"
#include "paradox/ParadoxTable.h"
#include "RunView.h"
#include "RunWatcher.h"
#include "SourceDatasets.h"
#include "SubjectNames.h"

namespace eleve {

class SourceCopy;

class TransferRun : protected SourceDatasets {
 public:
  explicit TransferRun(RunView& view);
  virtual ~TransferRun();

  // The start request: checks the two paths, prepares the target, opens the
  // source, starts its transaction and runs ExportNotes.
  void Start();
  // The same start request without writing: the same checks, messages and
  // opening of the source, then the whole level is read and each record is
  // filled in memory only and never posted; the target is not even emptied.
  // A value a column refuses does not stop it. For the watcher's report.
  void Check();

  // What a restore of the previous generation came to.
  enum class Restore { Restored, NoPrevious, Refused };
  // The start request's target checks (message A, message C), then the
  // exchange of the table and the previous generation a run kept beside it
  // (a second restore undoes the first). Refused: a message was shown.
  Restore RestorePrevious();

  // Tells watcher (or nobody, with nullptr) what every later run does.
  void SetWatcher(RunWatcher* watcher) { watcher_ = watcher; }

  // The run proper: every class of the level, every student of each class.
  void ExportNotes();

  // Record-filling steps, called in this order between Append and Post.
  void SetStandardInfo();
  void SetMoys3AnneExam();
  void SetMoysTrimestriele();

  // The mark text of the current student's exam in subject k, or empty text.
  std::string ExamMoy(uint8_t k);

  // The student ordinal as at least four digits (1 gives 0001).
  std::string PadIndexEtu(int32_t AIndexEtu);

  // Classes walked by the last run (the class ordinal it reached).
  int32_t ClassOrdinal() const { return IndexDivi; }
  // Records posted by the last run, counted as each Post returns.
  int32_t RecordsPosted() const { return recordsPosted_; }
  // True once a start request gave up waiting for the database engine's lock
  // files: the engine still waits on a thread of its own, and its shutdown at
  // the program's end would wait with it.
  bool SourceEngineLeftWaiting() const { return engineLeftWaiting_; }

 protected:
  // The data components the run owns for its whole life: the source's
  // connection `db` and datasets (from SourceDatasets) and the target table.
  ParadoxTable Table1;

 private:
  int32_t IndexDivi = 0;  // ordinal of the class being processed

  // The path the source connection opens: the source path as given, or the
  // restored copy (kept in copy) when it names a gbak backup. Clears the
  // copies of runs that were killed. Raises DataError when a restore fails.
  std::string OpenableSourcePath(std::unique_ptr<SourceCopy>& copy);

  // Connects the source and opens its datasets, logging in with the
  // environment's login, else the remembered one, else none, and asking the
  // view for another each time the server refuses one. False when the view
  // gave none; raises DataError for any other failure.
  bool OpenSourceLoggingIn();

  // The start request; writing false: Check's.
  void StartRequest(bool writing);
  // The target's checks of the start request: holds the table when
  // writing_, checks that it can be emptied and written; false once message
  // C has been shown (the table closed again).
  bool TargetReady();
  // Appends, fills and (when writing) posts the record of TOTE's student.
  void WriteStudent();

  // Sets the text (UTF-8) into the column of the record being filled.
  void PutText(const char* column, const std::string& text);
  // The same, but a column that cannot take the text is left out.
  void PutTextOrDrop(const char* column, const std::string& text);
  void PutInteger(const char* column, int32_t value);
  // Tells the watcher of a refused value; raises it again unless dropped or
  // in a check.
  void Refused(const char* column, const std::string& text, const std::exception& failure, bool dropped);
  // Whether every student code the run will post can be kept in the order of
  // a keyed target whose text keys are limited to digits and blanks (always
  // true for any other target); asked once the target has been checked.
  bool StudentCodesKeepKeyOrder();
  // Advances the bar unless it already stands at its maximum.
  void StepProgressWithinMaximum();

  // What the record-filling steps have learnt of the rows that stay current
  // while a run reads them again and again: which exam slot is which subject
  // (`TOTB`'s row), which of the class's subject names is which subject
  // (`TotC`'s row), and the mark texts already made. ExportNotes forgets the
  // first when it starts and the second at each class.
  ExamSlots examSlots_;
  ClassSubjects classSubjects_;
  MarkTexts markTexts_;

  // The source columns the run reads, each named once: a read finds its
  // column by position, the name being looked for once per statement.
  struct RunColumns;
  std::unique_ptr<RunColumns> columns_;

  bool writing_ = true;  // false in a check: records are filled, never posted
  RunWatcher* watcher_ = nullptr;
  int32_t recordsPosted_ = 0;
  bool engineLeftWaiting_ = false;
  int32_t progressPosition_ = 0;  // what the bar shows, as the run set it
  int32_t progressMax_ = 0;

 public:
  int32_t IndexEtu = 0;  // ordinal of the student being filled, over the whole run

 private:
  RunView& view_;
};

}  // namespace eleve
