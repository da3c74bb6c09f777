#include "LevelReport.h"

#include <cctype>
#include <tuple>

namespace eleve {

bool LevelReport::ColumnOrder::operator()(const std::string& a, const std::string& b) const {
  // The letters before the number, then the number, then the whole name.
  auto split = [](const std::string& name) {
    size_t digits = name.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
    const long number = digits < name.size() ? std::stol(name.substr(digits)) : -1;
    return std::make_tuple(name.substr(0, digits), number, name);
  };
  return split(a) < split(b);
}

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

}  // namespace eleve
