/*
 * Turns the callbacks of one run or check into a level report. RunBegins stores the source and
 * target that the later callbacks read, so both must stay alive while the run calls in. Class and
 * record callbacks keep scratch state that is reset at the next class or record. What is learnt
 * about a column is held in its Role, and what is learnt about a student id in a counter. Report()
 * folds both into a copy of the report, so the column counts and the repeated students are absent
 * from report_ itself.
 */
#include "LevelWatcher.h"

#include <algorithm>
#include <exception>

#include "paradox/ParadoxTable.h"
#include "platform/VirtualStore.h"
#include "SourceDatasets.h"
#include "SubjectNames.h"

namespace eleve {

namespace {

// The subjects that have columns, as candidates for a hint.
std::vector<uint8_t> SubjectsWithColumns() {
  return std::vector<uint8_t>(kTrimesterSubjectNumbers.begin(), kTrimesterSubjectNumbers.end());
}

// A name can match several subjects, so all the numbers are tried and every match is kept in
// ascending order. An empty result is what makes AddName look for hints.
std::vector<uint8_t> SubjectsOf(const std::string& name) {
  std::vector<uint8_t> subjects;
  for (uint8_t k = 1; k <= SubjectNames.size(); ++k)
    if (MatchSubject(k, name)) subjects.push_back(k);
  return subjects;
}

}  // namespace

LevelWatcher::LevelWatcher(bool written) { report_.written = written; }

// Uses neither source_ nor target_, so it works before RunBegins has set them.
void LevelWatcher::TableRead(const std::string& tablePath, const std::vector<ColumnValues>& notWritten) {
  report_.columnsNotWritten = notWritten;
  report_.table = tablePath;
  report_.previousTable = PreviousGenerationPath(tablePath);
  report_.virtualStoreCopy = platform::VirtualStoreCopy(tablePath);
}

void LevelWatcher::RunBegins(SourceDatasets& source, ParadoxTable& target) {
  source_ = &source;
  target_ = &target;
  // Set before the slots are read, so a level whose slot columns can't be read still counts as
  // begun.
  report_.levelRead = true;
  // A slot column the level's row lacks fails the run where the run reads it,
  // not here: the report then leaves the slots out.
  try {
    ReadExamSlots();
  } catch (const std::exception&) {
    report_.examSlots.clear();
  }
}

// Works in two passes: the first asks which slot each exam subject reads, the second lists the
// slots that carry a name. If slots 2 and 5 both name the same subject and the search gives 2,
// slot 5 is listed with subject 0 and no column.
void LevelWatcher::ReadExamSlots() {
  SourceDatasets& source = *source_;
  // Each exam subject's slot, found by the run's own search.
  ExamSlots slots;
  auto nameOfSlot = [&](int n) { return source.TOTB.FieldByName(kExamSubjectColumns[static_cast<size_t>(n)]).AsString(); };
  std::array<const AnnualStep*, ExamSlots::kCount + 1> readBy{};
  for (const AnnualStep& step : kAnnualSteps) {
    if (!step.examColumn) continue;
    const int slot = slots.SlotOf(step.subject, nameOfSlot);
    // Kept even when 0, because ValueSet later uses it to tell a missing slot from a negative
    // mark.
    examSlotOf_[step.subject] = slot;
    if (slot != 0) readBy[static_cast<size_t>(slot)] = &step;
  }
  for (int n = 1; n <= ExamSlots::kCount; ++n) {
    const std::string name = nameOfSlot(n);
    if (name.empty()) continue;
    const AnnualStep* step = readBy[static_cast<size_t>(n)];
    report_.examSlots.push_back({n, name, step ? step->subject : uint8_t(0), step ? step->examColumn : ""});
    AddName(name, kExamSubjectColumns[static_cast<size_t>(n)], step ? step->subject : 0);
  }
}

// Merges repeated names: the first sighting does the costly matching, later ones just add a place.
// A name seen in an exam slot and in three classes gives one entry with four places.
void LevelWatcher::AddName(const std::string& name, const std::string& place, uint8_t usedAs) {
  // The size is taken before the entry is pushed, so it is the index the new entry will have. An
  // index stays valid when the vector grows, where a pointer would not.
  auto [at, added] = nameIndex_.emplace(name, report_.subjectNames.size());
  if (added) {
    LevelReport::SubjectName entry;
    entry.name = name;
    entry.subjects = SubjectsOf(name);
    if (entry.subjects.empty()) entry.hints = NearestVariants(name, SubjectsWithColumns());
    report_.subjectNames.push_back(std::move(entry));
  }
  LevelReport::SubjectName& entry = report_.subjectNames[at->second];
  entry.places.push_back(place);
  // The first subject other than 0 wins; a later use of the same name does not replace it.
  if (entry.usedAs == 0) entry.usedAs = usedAs;
}

void LevelWatcher::ClassBegins() {
  // Must come first: it judges the previous class by className_ and classStudents_, which are
  // overwritten below.
  EndClass();
  ++report_.classes;
  inClass_ = true;
  classStudents_ = 0;
  className_ = source_->TotC.FieldByName("CAPC").AsString();  // the run has just read it
  classHas_.fill(false);
  // A subject column the class row lacks fails the run where the run reads
  // it (a trimester row naming it), not here.
  try {
    ReadClassSubjects();
  } catch (const std::exception&) {
  }
}

void LevelWatcher::ReadClassSubjects() {
  // Which trimester subjects the class's names select, by the run's own test.
  ClassSubjects subjects;
  for (int n = 1; n <= ClassSubjects::kCount; ++n) {
    const std::string name = source_->TotC.FieldByName(kClassSubjectColumns[static_cast<size_t>(n)]).AsString();
    if (name.empty()) continue;
    // The name is already read, so the callback returns it whatever index it is asked for.
    const int found = subjects.IndexOf(n, kTrimesterSubjectNumbers, [&](int) { return name; });
    if (found >= 0) classHas_[static_cast<size_t>(found)] = true;
    AddName(name, className_ + " " + kClassSubjectColumns[static_cast<size_t>(n)],
            found >= 0 ? kTrimesterSubjects[static_cast<size_t>(found)].subject : 0);
  }
}

// Called at the next class and again at the end of the run, so the last class is judged too.
// inClass_ keeps it silent before the first class and stops a class from being listed twice.
void LevelWatcher::EndClass() {
  if (inClass_ && classStudents_ == 0) report_.classesWithoutStudents.push_back(className_);
  inClass_ = false;
}

void LevelWatcher::RecordBegins() {
  ++report_.listed;
  ++classStudents_;
  for (std::string& part : label_) part.clear();  // keeps the room for the next student's
  trimesterSet_.fill(false);
  // Losses from this index on belong to the new record; RecordFilled writes the student's name
  // into them.
  lossesBefore_ = report_.textLosses.size();
  refusalsNamedHere_.clear();
  studentId_ = source_->TOTE.FieldByName("id").AsInteger();
}

// The key is the pointer, not the text, so the string comparisons below run just on the first
// sight of a pointer. The returned reference survives later insertions, as unordered_map does not
// move its elements.
LevelWatcher::Role& LevelWatcher::RoleOf(const char* column) {
  const auto known = roles_.find(column);
  if (known != roles_.end()) return known->second;
  Role role;
  const std::string name = column;
  for (const AnnualStep& step : kAnnualSteps) {
    if (name == step.averageColumn) role.kind = Role::Average;
    if (step.examColumn && name == step.examColumn) {
      role.kind = Role::Exam;
      role.subject = step.subject;
    }
  }
  for (size_t i = 0; i < kTrimesterSubjects.size(); ++i)
    for (const char* trimesterColumn : kTrimesterSubjects[i].columns)
      if (name == trimesterColumn) {
        role.kind = Role::Trimester;
        role.trimester = static_cast<int>(i);
      }
  // The student's name for the details, as the record spells it.
  const char* const labelColumns[] = {"CODE_E", "nom", "prenom"};
  for (int part = 0; part < 3; ++part)
    if (name == labelColumns[part]) role.labelPart = part;
  role.column = name;
  // A column the table lacks is counted as the others are; setting it fails
  // in the run, which tells ValueRefused.
  try {
    role.field.emplace(target_->FieldByName(name));
    // A field that answers for an empty text is one that keeps texts, so ValueSet asks only such
    // fields what they would keep.
    role.alpha = role.field->KeptOf("").has_value();
  } catch (const std::exception&) {
    role.field.reset();
  }
  return roles_.emplace(column, std::move(role)).first->second;
}

void LevelWatcher::ValueSet(const char* column, const std::string& text) {
  Role& role = RoleOf(column);
  // Marked even when the text is empty. Otherwise RecordFilled would count the same column again,
  // under a second reason.
  if (role.kind == Role::Trimester) trimesterSet_[static_cast<size_t>(role.trimester)] = true;
  if (role.labelPart >= 0) label_[static_cast<size_t>(role.labelPart)] = text;
  if (text.empty()) {
    using Reason = LevelReport::EmptyReason;
    switch (role.kind) {
      // The exam subject's slot decides: with slot 0 there was nothing to read, and with slot 3,
      // say, an empty value is put down to a negative mark.
      case Role::Exam: role.Count(examSlotOf_[role.subject] == 0 ? Reason::NoExamSlot : Reason::NegativeMark); break;
      case Role::Average:
      case Role::Trimester: role.Count(Reason::NegativeMark); break;
      case Role::Other: role.Count(Reason::EmptyInSource); break;
    }
    return;
  }
  if (!role.alpha) return;
  const std::optional<TargetField::Kept> kept = role.field->KeptOf(text);
  if (kept && (kept->cut || kept->lostLetters))
    report_.textLosses.push_back({"", column, text, kept->text, kept->width, kept->cut, kept->lostLetters});
}

// Keeps one entry per column with the first value and message; later refusals of that column only
// raise its student count.
void LevelWatcher::ValueRefused(const char* column, const std::string& text, const std::string& message,
                                bool dropped) {
  auto found = std::find_if(report_.refusals.begin(), report_.refusals.end(),
                            [&](const LevelReport::Refusal& r) { return r.column == column; });
  if (found == report_.refusals.end()) {
    LevelReport::Refusal refusal;
    refusal.column = column;
    refusal.dropped = dropped;
    refusal.firstValue = text;
    refusal.message = message;
    try {
      // Called only to see whether it throws, which tells a missing column from one that refuses
      // its value.
      target_->FieldByName(column);
    } catch (const std::exception&) {
      refusal.missing = true;
    }
    // The index is noted before the push, while the size still equals it. The student's name is
    // filled in by RecordFilled, since the label may not be complete yet.
    refusalsNamedHere_.push_back(report_.refusals.size());
    report_.refusals.push_back(std::move(refusal));
    // The push may have moved the vector's storage, so the iterator is taken again.
    found = report_.refusals.end() - 1;
  }
  ++found->students;
}

// Counts every row but lists each number once: rows with 17, 17 and 20 give three rows and two
// numbers.
void LevelWatcher::TrimesterRowSkipped(int32_t idmat) {
  ++report_.trimesterRowsSkipped;
  if (std::find(report_.skippedIdmats.begin(), report_.skippedIdmats.end(), idmat) == report_.skippedIdmats.end())
    report_.skippedIdmats.push_back(idmat);
}

std::string LevelWatcher::StudentLabel() const {
  std::string student = label_[0];
  for (size_t part = 1; part < label_.size(); ++part)
    if (!label_[part].empty()) student += " " + label_[part];
  return student;
}

void LevelWatcher::RecordFilled() {
  using Reason = LevelReport::EmptyReason;
  for (size_t i = 0; i < kTrimesterSubjects.size(); ++i) {
    // A subject whose columns were set has had any empty value counted by ValueSet.
    if (trimesterSet_[i]) continue;
    for (const char* column : kTrimesterSubjects[i].columns)
      RoleOf(column).Count(classHas_[i] ? Reason::NoTrimesterRow : Reason::ClassLacksSubject);
  }
  // The student's name is made only for a detail that shows it.
  const bool named = lossesBefore_ < report_.textLosses.size() || !refusalsNamedHere_.empty();
  int& times = timesSeen_[studentId_];
  // The counter goes up here only when no detail needs the name; otherwise the step further down
  // does it, so each record counts once. For an id met three times without details, the first and
  // third records return here and the second goes on to be noted as a repeat.
  if (!named && ++times != 2) return;
  const std::string student = StudentLabel();
  for (size_t i = lossesBefore_; i < report_.textLosses.size(); ++i) report_.textLosses[i].student = student;
  for (size_t i : refusalsNamedHere_) report_.refusals[i].firstStudent = student;
  if (named) ++times;
  // Equality, not "at least", so an id is added once however often it returns. The 0 is a
  // placeholder that Report() replaces with the final count.
  if (times == 2) twice_.push_back({studentId_, student, 0});
}

void LevelWatcher::RunEnds(int32_t counted) {
  EndClass();
  report_.counted = counted;
}

// Changes nothing in the watcher, so it can be called during the run and again later. The counted
// total stays 0 until RunEnds.
LevelReport LevelWatcher::Report() const {
  LevelReport report = report_;
  for (const auto& [column, role] : roles_)
    for (size_t reason = 0; reason < role.empty.size(); ++reason)
      if (role.empty[reason] != 0)
        report.emptyColumns[role.column][static_cast<LevelReport::EmptyReason>(reason)] = role.empty[reason];
  for (LevelReport::Twice twice : twice_) {
    twice.times = timesSeen_.at(twice.id);
    report.countedTwice.push_back(std::move(twice));
  }
  // Students were noted in the order their second record came; sorting by id gives a fixed order.
  std::sort(report.countedTwice.begin(), report.countedTwice.end(),
            [](const LevelReport::Twice& a, const LevelReport::Twice& b) { return a.id < b.id; });
  return report;
}

}  // namespace eleve
