#include "ReportText.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "common/Utf8.h"

namespace eleve {

namespace {

using Reason = LevelReport::EmptyReason;

std::string Quoted(const std::string& text) { return "«" + text + "»"; }

// Between a name and what it was taken for: a colon, which the forms' font
// draws (Tahoma has no arrows).
const char* const kTakenAs = ": ";

// The letters of Latin script: ASCII's and those of Latin-1 and the Latin
// extensions (U+00C0 to U+027F, two bytes in UTF-8, but × and ÷).
bool IsLatinLetter(std::string_view character) {
  if (character.size() == 1) {
    const char c = character[0];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  }
  if (character.size() != 2) return false;
  const auto lead = static_cast<unsigned char>(character[0]);
  if (lead == 0xC3 && (character[1] == '\x97' || character[1] == '\xB7')) return false;
  return lead >= 0xC3 && lead <= 0xC9;
}

bool IsPrintableAscii(std::string_view character) {
  return character.size() == 1 && character[0] >= 0x20 && character[0] <= 0x7E;
}

// Where a Latin run may end: a letter, a digit or a quote.
bool EndsRun(std::string_view character) {
  if (IsLatinLetter(character)) return true;
  return character.size() == 1 && ((character[0] >= '0' && character[0] <= '9') || character[0] == '\'');
}

// The text with each Latin run (column names such as MA3 or BACBEFM1, a
// name written in Latin letters, an option, an English message of the
// engine) between the Unicode isolates LRI and PDI: in a right-to-left line
// each run then reads left to right as one piece, and the line keeps its
// written order around it, on a terminal and in both windows alike. A run
// starts at a Latin letter (with the hyphens right before it) and goes over
// Latin letters and printable ASCII up to its last letter, digit or quote.
std::string IsolatedLatinRuns(const std::string& text) {
  const std::string lri = "\u2066";
  const std::string pdi = "\u2069";
  const auto at = [&text](std::size_t pos) { return std::string_view(text).substr(pos, Utf8CharacterLength(text, pos)); };
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (!IsLatinLetter(at(pos))) {
      out += at(pos);
      pos += at(pos).size();
      continue;
    }
    std::size_t start = pos;
    while (start > 0 && text[start - 1] == '-' && !out.empty() && out.back() == '-') {
      --start;
      out.pop_back();
    }
    std::size_t end = pos;  // after the last character that may end the run
    for (std::size_t next = pos; next < text.size() && (IsLatinLetter(at(next)) || IsPrintableAscii(at(next)));
         next += at(next).size())
      if (EndsRun(at(next))) end = next + at(next).size();
    out += lri + text.substr(start, end - start) + pdi;
    pos = end;
  }
  return out;
}

std::string Joined(const std::vector<std::string>& parts, const char* separator = "، ") {
  std::string joined;
  for (const std::string& part : parts) joined += (joined.empty() ? "" : separator) + part;
  return joined;
}

const char* ReasonText(Reason reason) {
  switch (reason) {
    case Reason::NoExamSlot: return "لا توجد خانة امتحان تحمل اسم مادته";
    case Reason::NegativeMark: return "العلامة سالبة في قاعدة التسيير التربوي";
    case Reason::ClassLacksSubject: return "قائمة مواد الفوج لا تحمل اسما معروفا لمادته";
    case Reason::NoTrimesterRow: return "لا يوجد للتلميذ سطر معدلات فصلية لمادته";
    case Reason::EmptyInSource: return "القيمة فارغة في قاعدة التسيير التربوي";
  }
  return "";
}

std::string HintText(const std::vector<SubjectHint>& hints) {
  if (hints.empty()) return "لا يشبه أي اسم مقبول";
  std::vector<std::string> parts;
  for (const SubjectHint& hint : hints)
    parts.push_back(Quoted(hint.variant) + " (المادة " + std::to_string(hint.subject) + ")");
  return "الأقرب: " + Joined(parts, " أو ");
}

std::string NameLine(const LevelReport::SubjectName& name) {
  std::string line = Quoted(name.name) + kTakenAs;
  if (name.usedAs != 0) line += "المادة " + std::to_string(name.usedAs);
  else if (!name.subjects.empty()) line += "المادة " + std::to_string(name.subjects.front()) + "، لا عمود لها في الجدول";
  else line += "غير معروف؛ " + HintText(name.hints);
  // The first places, enough to find the name; --json lists them all.
  constexpr std::size_t kPlaces = 4;
  std::vector<std::string> places(name.places.begin(), name.places.begin() + std::min(kPlaces, name.places.size()));
  if (name.places.size() > kPlaces) places.push_back("و" + std::to_string(name.places.size() - kPlaces) + " أخرى");
  return line + " [" + Joined(places) + "]";
}

std::string LossLine(const LevelReport::TextLoss& loss) {
  std::string why;
  if (loss.cut) why = "قُطع إلى " + std::to_string(loss.width) + " حرفا";
  if (loss.lostLetters) why += std::string(why.empty() ? "" : " و") + "حروف لا تعرفها صفحة ترميز الجدول صارت ؟";
  return loss.student + " — " + loss.column + ": " + Quoted(loss.given) + " يُحفظ " + Quoted(loss.kept) + " (" + why + ")";
}

std::string RefusalLine(const LevelReport::Refusal& refusal) {
  std::string line = refusal.column + ": ";
  if (refusal.missing) line += "العمود غير موجود في الجدول";
  else line += "لا يقبل " + Quoted(refusal.firstValue) + " (" + refusal.message + ")";
  line += "؛ " + std::to_string(refusal.students) + " تلميذ، أولهم " + refusal.firstStudent;
  line += refusal.dropped ? "؛ تُترك القيمة ويُكتب التلميذ" : "؛ يتوقف النقل عند أول تلميذ";
  return line;
}

// A group: its title with the count, then up to `limit` detail lines.
void Group(std::string& out, const std::string& title, const std::vector<std::string>& lines, std::size_t limit) {
  if (lines.empty()) return;
  out += "\n" + title + " (" + std::to_string(lines.size()) + "):\n";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (limit != 0 && i == limit) {
      out += "  … و" + std::to_string(lines.size() - limit) + " أخرى (--json يعطي القائمة كاملة)\n";
      break;
    }
    out += "  " + lines[i] + "\n";
  }
}

// The counts of what calls for a fix, one line each, only those not zero.
std::vector<std::string> FixCounts(const LevelReport& report) {
  std::vector<std::string> lines;
  auto add = [&](long count, const char* what) {
    if (count > 0) lines.push_back(std::string(what) + ": " + std::to_string(count));
  };
  add(report.UnrecognisedNames(), "أسماء مواد غير معروفة");
  int negative = 0;
  for (const auto& [column, reasons] : report.emptyColumns)
    if (auto at = reasons.find(Reason::NegativeMark); at != reasons.end()) negative += at->second;
  add(negative, "علامات سالبة تُكتب فارغة");
  add(static_cast<long>(report.textLosses.size()), "نصوص مقطوعة أو فقدت حروفا");
  add(static_cast<long>(report.refusals.size()), "أعمدة ناقصة أو لا تقبل قيمتها");
  add(static_cast<long>(report.countedTwice.size()), "تلاميذ محسوبون مرتين (سطرا توجيه)");
  add(report.NotListed(), "تلاميذ محسوبون غير مدرجين في أي فوج");
  add(static_cast<long>(report.classesWithoutStudents.size()), "أفواج بلا تلاميذ");
  add(report.trimesterRowsSkipped, "أسطر معدلات فصلية برقم مادة خارج 1 إلى 16");
  return lines;
}

// The lines on the columns holding values the run does not write: where the
// old table is kept, and the command that puts it back.
std::vector<std::string> KeptTableLines(const LevelReport& report) {
  if (report.columnsNotWritten.empty()) return {};
  const std::string restore = "eleve-transfer-cli --restore-previous --target \"" + report.table + "\"";
  if (report.written)
    return {"الجدول الجديد لا يحمل قيم " + std::to_string(report.columnsNotWritten.size()) +
                " أعمدة لا يكتبها النقل؛ الجدول السابق محفوظ كما كان في " + report.previousTable,
            "لإرجاعه: " + restore};
  return {"يُكتب الجدول من جديد فتبقى " + std::to_string(report.columnsNotWritten.size()) +
              " أعمدة لا يكتبها النقل فارغة فيه؛ يُحفظ الجدول الحالي كما هو في " + report.previousTable,
          "ولإرجاعه بعد النقل: " + restore};
}

// The line naming the table's VirtualStore copy and the table, or none. The
// word VirtualStore is isolated; the paths go as they are typed.
std::vector<std::string> VirtualStoreLines(const LevelReport& report) {
  if (report.virtualStoreCopy.empty()) return {};
  return {IsolatedLatinRuns("للجدول نسخة في VirtualStore الخاص بالمستخدم: ") + report.virtualStoreCopy +
          "؛ برنامج تسيير عملية التوجيه قد يقرأ هذه النسخة لا الجدول " + report.table};
}

std::vector<std::string> ColumnValueLines(const LevelReport& report) {
  std::vector<std::string> lines;
  for (const ColumnValues& column : report.columnsNotWritten)
    lines.push_back(column.column + ": " + std::to_string(column.records) + " تلميذا");
  return lines;
}

const char* const kColumnsNotWrittenTitle = "أعمدة في الجدول فيها قيم لا يكتبها النقل";

}  // namespace

std::string ReportText(const LevelReport& report, std::size_t limit) {
  std::string out = report.written ? "تقرير النقل: ما كُتب فعلا\n" : "تقرير الفحص: لم يُكتب شيء\n";
  out += "التلاميذ: " + std::to_string(report.counted) + " محسوبون، " + std::to_string(report.listed) +
         " مدرجون في " + std::to_string(report.classes) + " فوجا\n";
  const std::vector<std::string> fixes = FixCounts(report);
  if (fixes.empty()) out += "لا شيء يحتاج إلى تصحيح\n";
  for (const std::string& line : fixes) out += "- " + line + "\n";
  if (!report.emptyColumns.empty())
    out += "أعمدة تبقى فارغة لبعض التلاميذ: " + std::to_string(report.emptyColumns.size()) + "\n";
  out = IsolatedLatinRuns(out);
  // The kept table's paths, the command that puts it back and the columns
  // go as they are typed; what follows has its Latin runs isolated.
  for (const std::string& line : VirtualStoreLines(report)) out += line + "\n";
  for (const std::string& line : KeptTableLines(report)) out += line + "\n";
  Group(out, kColumnsNotWrittenTitle, ColumnValueLines(report), limit);
  const std::size_t isolatedFrom = out.size();

  std::vector<std::string> lines;
  for (const auto& name : report.subjectNames)
    if (name.subjects.empty()) lines.push_back(NameLine(name));
  Group(out, "أسماء مواد غير معروفة", lines, limit);

  lines.clear();
  for (const auto& name : report.subjectNames)
    if (!name.subjects.empty()) lines.push_back(NameLine(name));
  Group(out, "أسماء مواد معروفة", lines, limit);

  lines.clear();
  for (const auto& slot : report.examSlots) {
    std::string line = "BACBEFM" + std::to_string(slot.slot) + " " + Quoted(slot.name) + kTakenAs;
    if (!slot.column.empty()) line += "المادة " + std::to_string(slot.subject) + " في " + slot.column;
    else line += "لا يُقرأ: لا عمود امتحان لمادته أو سبقته خانة بالمادة نفسها";
    lines.push_back(line);
  }
  Group(out, "خانات الامتحان", lines, limit);

  // Columns with the same reason and the same number of students on one line.
  lines.clear();
  std::map<std::pair<Reason, int>, std::vector<std::string>> sameCase;
  for (const auto& [column, reasons] : report.emptyColumns)
    for (const auto& [reason, count] : reasons) sameCase[{reason, count}].push_back(column);
  for (const auto& [reasonAndCount, columns] : sameCase)
    lines.push_back(std::to_string(reasonAndCount.second) + " تلميذ، " + ReasonText(reasonAndCount.first) + ": " +
                    Joined(columns, " "));
  Group(out, "حالات الأعمدة الفارغة", lines, limit);

  lines.clear();
  for (const auto& loss : report.textLosses) lines.push_back(LossLine(loss));
  Group(out, "نصوص مقطوعة أو فقدت حروفا", lines, limit);

  lines.clear();
  for (const auto& refusal : report.refusals) lines.push_back(RefusalLine(refusal));
  Group(out, "أعمدة ناقصة أو لا تقبل قيمتها", lines, limit);

  lines.clear();
  for (const auto& twice : report.countedTwice)
    lines.push_back(twice.student + " (المعرف " + std::to_string(twice.id) + "): " + std::to_string(twice.times) + " مرات");
  Group(out, "تلاميذ محسوبون مرتين", lines, limit);

  lines.clear();
  for (const auto& name : report.classesWithoutStudents) lines.push_back(name);
  Group(out, "أفواج بلا تلاميذ", lines, limit);

  lines.clear();
  for (int32_t idmat : report.skippedIdmats) lines.push_back("IDMAT " + std::to_string(idmat));
  Group(out, "أرقام مواد خارج المجال في المعدلات الفصلية", lines, limit);
  return out.substr(0, isolatedFrom) + IsolatedLatinRuns(out.substr(isolatedFrom));
}

std::string ShortReportText(const LevelReport& report) {
  std::string out;
  if (!report.Clean()) {
    out = "ما يحتاج إلى تصحيح في هذا النقل (التفاصيل: --check):\n";
    for (const std::string& line : FixCounts(report)) out += "- " + line + "\n";
    for (const auto& name : report.subjectNames)
      if (name.subjects.empty()) out += "  " + NameLine(name) + "\n";
    out = IsolatedLatinRuns(out);
  }
  // The columns and the kept table's paths and command as they are typed.
  if (!report.columnsNotWritten.empty()) {
    out += std::string(kColumnsNotWrittenTitle) + ":\n";
    for (const std::string& line : ColumnValueLines(report)) out += "  " + line + "\n";
    for (const std::string& line : KeptTableLines(report)) out += line + "\n";
  }
  for (const std::string& line : VirtualStoreLines(report)) out += line + "\n";
  return out;
}

}  // namespace eleve
