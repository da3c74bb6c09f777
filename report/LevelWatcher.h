#pragma once
// Listens to a run or a check and gathers the level's report: it reads the
// subject names of the level's row and of each class row as the run does,
// and looks at every value the run sets into a student's record.

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "LevelReport.h"
#include "MarkColumns.h"
#include "RunWatcher.h"

class LevelWatcher : public RunWatcher {
 public:
  // written: the run posts its records (a real run); false for a check.
  explicit LevelWatcher(bool written);

  const LevelReport& Report() const { return report_; }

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
  struct Role {
    enum Kind { Other, Average, Exam, Trimester } kind = Other;
    uint8_t subject = 0;  // Exam: its subject
    int trimester = -1;   // Trimester: index in kTrimesterSubjects
    bool alpha = false;   // a text column of the target: may cut or lose letters
  };
  const Role& RoleOf(const char* column);
  void ReadExamSlots();
  void ReadClassSubjects();
  void AddName(const std::string& name, const std::string& place, uint8_t usedAs);
  void EndClass();
  void CountEmpty(const std::string& column, LevelReport::EmptyReason reason);

  LevelReport report_;
  SourceDatasets* source_ = nullptr;
  ParadoxTable* target_ = nullptr;
  std::unordered_map<std::string, size_t> nameIndex_;
  std::unordered_map<const char*, Role> roles_;  // by the run's own column texts
  std::array<int, 27> examSlotOf_{};             // by subject; 0: no slot
  std::unordered_map<int32_t, LevelReport::Twice> seen_;

  // The class being walked.
  std::string className_;
  bool inClass_ = false;
  int classStudents_ = 0;
  std::array<bool, kTrimesterSubjects.size()> classHas_{};

  // The record being filled.
  std::string code_, nom_, prenom_;
  int32_t studentId_ = 0;
  std::array<bool, kTrimesterSubjects.size()> trimesterSet_{};
  size_t lossesBefore_ = 0;               // textLosses of earlier records
  std::vector<size_t> refusalsNamedHere_;  // refusals whose first student is this one
};
