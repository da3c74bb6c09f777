#pragma once
// Listens to a run or a check and gathers the level's report: it reads the
// subject names of the level's row and of each class row as the run does,
// and looks at every value the run sets into a student's record.

#include <array>
#include <optional>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "LevelReport.h"
#include "MarkColumns.h"
#include "paradox/ParadoxTable.h"
#include "RunWatcher.h"

namespace eleve {

class LevelWatcher : public RunWatcher {
 public:
  // written: the run posts its records (a real run); false for a check.
  explicit LevelWatcher(bool written);

  // What the run has shown so far (all of it once the run has ended).
  LevelReport Report() const;

  void TableRead(const std::string& tablePath, const std::vector<ColumnValues>& notWritten) override;
  void RunBegins(SourceDatasets& source, ParadoxTable& target) override;
  void ClassBegins() override;
  void RecordBegins() override;
  void ValueSet(const char* column, const std::string& text) override;
  void ValueRefused(const char* column, const std::string& text, const std::string& message, bool dropped) override;
  void TrimesterRowSkipped(int32_t idmat) override;
  void RecordFilled() override;
  void RunEnds(int32_t counted) override;

 private:
  // What a column of the record is, as far as an empty value goes.
  // Found once per column and kept with the students it left empty.
  struct Role {
    enum Kind { Other, Average, Exam, Trimester } kind = Other;
    uint8_t subject = 0;  // Exam: its subject
    int trimester = -1;   // Trimester: index in kTrimesterSubjects
    int labelPart = -1;   // 0 student code, 1 name, 2 first name: part of the student's label
    std::string column;
    std::optional<TargetField> field;
    bool alpha = false;   // a text column of the target: may cut or lose letters
    std::array<int, 5> empty{};  // students by EmptyReason
    void Count(LevelReport::EmptyReason reason) { ++empty[static_cast<size_t>(reason)]; }
  };
  Role& RoleOf(const char* column);
  std::string StudentLabel() const;
  void ReadExamSlots();
  void ReadClassSubjects();
  void AddName(const std::string& name, const std::string& place, uint8_t usedAs);
  void EndClass();

  LevelReport report_;
  SourceDatasets* source_ = nullptr;
  ParadoxTable* target_ = nullptr;
  std::unordered_map<std::string, size_t> nameIndex_;
  std::unordered_map<const char*, Role> roles_;  // by the run's own column texts
  std::array<int, 27> examSlotOf_{};             // by subject; 0: no slot
  std::unordered_map<int32_t, int> timesSeen_;  // records by student id
  std::vector<LevelReport::Twice> twice_;        // students seen a second time

  // The class being walked.
  std::string className_;
  bool inClass_ = false;
  int classStudents_ = 0;
  std::array<bool, kTrimesterSubjects.size()> classHas_{};

  // The record being filled.
  std::array<std::string, 3> label_;  // student code, name, first name
  int32_t studentId_ = 0;
  std::array<bool, kTrimesterSubjects.size()> trimesterSet_{};
  size_t lossesBefore_ = 0;               // textLosses of earlier records
  std::vector<size_t> refusalsNamedHere_;  // refusals whose first student is this one
};

}  // namespace eleve
