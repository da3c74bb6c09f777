/*
 * Builds one JSON object from a finished level report, section by section, and returns it as
 * indented text ending in a newline. Lists are created as arrays before they are filled, so an
 * empty one is written as [] and a script can loop over it without a test. Where the report uses 0
 * or an empty text for "none", several keys give null instead. The library's default object type
 * sorts its keys, so the output order is alphabetical and not the order of the assignments.
 */
#include "ReportJson.h"

#include <nlohmann/json.hpp>

namespace eleve {

namespace {

using nlohmann::json;

// Subject 0 means no subject in the report, and null keeps a script from taking it for a number.
json SubjectOrNull(uint8_t subject) { return subject == 0 ? json(nullptr) : json(subject); }

}  // namespace

std::string ReportJson(const LevelReport& report) {
  json out;
  out["mode"] = report.written ? "run" : "check";
  out["clean"] = report.Clean();

  json students;
  students["counted"] = report.counted;
  students["listed"] = report.listed;
  students["not_listed"] = report.NotListed();
  students["classes"] = report.classes;
  students["counted_twice"] = json::array();
  for (const auto& twice : report.countedTwice)
    students["counted_twice"].push_back({{"id", twice.id}, {"student", twice.student}, {"times", twice.times}});
  students["classes_without_students"] = report.classesWithoutStudents;
  // Copies the object, so anything added to students after this point would not reach the output.
  out["students"] = students;

  out["subject_names"] = json::array();
  // "recognised" and "used_as" can differ: a name that matches a subject but fills no columns is
  // recognised and has a null "used_as". Hints are present only for names that match nothing.
  for (const auto& name : report.subjectNames) {
    json hints = json::array();
    for (const SubjectHint& hint : name.hints)
      hints.push_back({{"subject", hint.subject}, {"variant", hint.variant}, {"distance", hint.distance}});
    out["subject_names"].push_back({{"name", name.name},
                                    {"places", name.places},
                                    {"subjects", name.subjects},
                                    {"used_as", SubjectOrNull(name.usedAs)},
                                    {"recognised", !name.subjects.empty()},
                                    {"hints", hints}});
  }

  // Subject and column are null together when no exam column reads the slot, though its name is
  // still given.
  out["exam_slots"] = json::array();
  for (const auto& slot : report.examSlots)
    out["exam_slots"].push_back({{"slot", slot.slot},
                                 {"name", slot.name},
                                 {"subject", SubjectOrNull(slot.subject)},
                                 {"column", slot.column.empty() ? json(nullptr) : json(slot.column)}});

  out["empty_columns"] = json::array();
  for (const auto& [column, reasons] : report.emptyColumns) {
    json why = json::object();
    // Sums the reasons of one column: 3 without a trimester row and 2 with a negative mark give 5.
    // A student with two records can be counted twice here, as the counts are taken per record.
    int students = 0;
    for (const auto& [reason, count] : reasons) {
      why[EmptyReasonKey(reason)] = count;
      students += count;
    }
    out["empty_columns"].push_back({{"column", column}, {"students", students}, {"reasons", why}});
  }

  // "cut" and "lost_letters" are separate flags because one text can suffer both.
  out["texts_cut"] = json::array();
  for (const auto& loss : report.textLosses)
    out["texts_cut"].push_back({{"student", loss.student},
                                {"column", loss.column},
                                {"given", loss.given},
                                {"kept", loss.kept},
                                {"width", loss.width},
                                {"cut", loss.cut},
                                {"lost_letters", loss.lostLetters}});

  // The first student, value and message describe one example, while "students" counts every
  // refusal of the column.
  out["refused_columns"] = json::array();
  for (const auto& refusal : report.refusals)
    out["refused_columns"].push_back({{"column", refusal.column},
                                      {"missing", refusal.missing},
                                      {"dropped", refusal.dropped},
                                      {"students", refusal.students},
                                      {"first_student", refusal.firstStudent},
                                      {"first_value", refusal.firstValue},
                                      {"message", refusal.message}});

  out["columns_not_written"] = json::array();
  for (const ColumnValues& column : report.columnsNotWritten)
    out["columns_not_written"].push_back({{"column", column.column}, {"records", column.records}});
  // Tied to the columns and not to the path: the path may be known, but it is given only when the
  // new table would leave values behind.
  out["previous_table"] = report.columnsNotWritten.empty() ? json(nullptr) : json(report.previousTable);
  out["virtual_store_copy"] = report.virtualStoreCopy.empty() ? json(nullptr) : json(report.virtualStoreCopy);

  // "rows" can exceed the length of "idmat", which holds each number once.
  out["trimester_rows_skipped"] = {{"rows", report.trimesterRowsSkipped}, {"idmat", report.skippedIdmats}};
  // Texts from the source may hold bytes that are no UTF-8: replaced, not fatal.
  return out.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace eleve
