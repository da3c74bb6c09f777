#include "LevelReport.h"

int LevelReport::UnrecognisedNames() const {
  int count = 0;
  for (const SubjectName& name : subjectNames) count += name.subjects.empty() ? 1 : 0;
  return count;
}

bool LevelReport::Clean() const {
  // Columns left empty for want of a slot, a class subject, a trimester row
  // or a source value are for information: a level has fewer exam slots
  // than exam columns, and many schools teach no music or Amazigh.
  for (const auto& [column, reasons] : emptyColumns)
    if (reasons.count(EmptyReason::NegativeMark) != 0) return false;
  return UnrecognisedNames() == 0 && textLosses.empty() && refusals.empty() &&
         countedTwice.empty() && classesWithoutStudents.empty() && trimesterRowsSkipped == 0 && NotListed() == 0;
}

const char* EmptyReasonKey(LevelReport::EmptyReason reason) {
  switch (reason) {
    case LevelReport::EmptyReason::NoExamSlot: return "no_exam_slot";
    case LevelReport::EmptyReason::NegativeMark: return "negative_mark";
    case LevelReport::EmptyReason::ClassLacksSubject: return "class_lacks_subject";
    case LevelReport::EmptyReason::NoTrimesterRow: return "no_trimester_row";
    case LevelReport::EmptyReason::EmptyInSource: return "empty_in_source";
  }
  return "";
}
