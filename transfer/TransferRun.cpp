#include "TransferRun.h"

#include <array>
#include <exception>

#include "FilePresence.h"
#include "source/BoundedAttach.h"
#include "source/FirebirdPath.h"
#include "source/FirebirdRestore.h"
#include "SourceCopy.h"
#include "Streams.h"
#include "Utf8Text.h"

namespace eleve {

namespace {

// The three texts of a start request's message: main text, caption, hint line.
struct StartMessage {
  const char* Title;
  const char* FotmTitle;
  const char* Info;
};

// A: no file at the target path; B: no file at the source path; C: the target
// is no table we can open or empty; D: the source cannot be opened.
const StartMessage kMessageA{"لا أستطيع الاتصال بقاعدة برنامج تسيير عملية التوجيه لأن الملف المحدد غير موجود",
                            "ملف غير مجود",
                            "قم بتحديد مسار ملف صالح"};
const StartMessage kMessageB{"لا أستطيع الاتصال بقاعدة بيانات rorirodiz لأن الملف المحدد غير موجود",
                            "ملف غير مجود",
                            "قم بتحديد مسار ملف صالح"};
const StartMessage kMessageC{"لا أستطيع الاتصال بقاعدة معطيات برنامج تسيير التوجيه لأن الملف المحدد غير صالح",
                            "ملف غير صالح",
                            "قم بتحديد مسار ملف صالح"};
const StartMessage kMessageD{"لا أستطيع الاتصال بقاعدة بيانات rorirodiz ",
                            "خطأ في الاتصال",
                            "تأكد من أن محرك قواعد interbase مثبت على جهازك وأنه قيد التشغيل وذلك من لوحة التحكم"};

const char* const kClassStatus = "معالجة الفوج التربوي ";
const char* const kRunFinished = "انتهت العملية";
const char* const kFemale = "أ";

// One step of the annual averages: the subject, the TOTE column of its average
// (none: the constant 0), the column the average goes to, and the exam column.
struct AnnualStep {
  uint8_t subject;  // 0: no subject, no exam
  const char* average;
  const char* averageColumn;
  const char* examColumn;
};

constexpr std::array<AnnualStep, 15> kAnnualSteps = {{
    {4, "M4", "N13", "EX4"},
    {26, "M13", "NZ", nullptr},
    {7, "M5", "N24", "EX7"},
    {8, "M6", "N28", "EX8"},
    {6, "M8", "NA2", "EX9"},
    {24, "M9", "NA1", "EX5"},
    {5, "M7", "N20", "EX6"},
    {1, "M1", "N1", "EX1"},
    {3, "M2", "N9", "EX3"},
    {2, "M3", "N5", "EX2"},
    {14, nullptr, "Na3", "EX10"},
    {9, "M11", "NA4", "EX11"},
    {25, "M12", "NA6", "EX13"},
    {10, "M10", "NA5", "EX12"},
    {0, "M14", "NA7", nullptr},
}};

// The subjects that have trimester columns, in the order they are tested, with
// the columns of the first, second and third trimester.
struct TrimesterSubject {
  uint8_t subject;
  std::array<const char*, 3> columns;
};

constexpr std::array<TrimesterSubject, 14> kTrimesterSubjects = {{
    {4, {"N14", "N15", "N16"}},
    {26, {"NZ1", "NZ2", "NZ3"}},
    {7, {"N25", "N26", "N27"}},
    {8, {"N29", "N30", "N31"}},
    {6, {"N32", "N33", "N34"}},
    {24, {"N17", "N18", "N19"}},
    {5, {"N21", "N22", "N23"}},
    {1, {"N2", "N3", "N4"}},
    {3, {"N10", "N11", "N12"}},
    {2, {"N6", "N7", "N8"}},
    {14, {"N35", "N36", "N37"}},
    {9, {"N38", "N39", "N40"}},
    {25, {"N44", "N45", "N46"}},
    {10, {"N41", "N42", "N43"}},
}};

// The subject numbers of the list above, in its order.
constexpr std::array<uint8_t, kTrimesterSubjects.size()> kTrimesterSubjectNumbers = [] {
  std::array<uint8_t, kTrimesterSubjects.size()> numbers{};
  for (size_t i = 0; i < numbers.size(); ++i) numbers[i] = kTrimesterSubjects[i].subject;
  return numbers;
}();

constexpr std::array<const char*, 3> kTrimesterAverages = {"Moy1", "Moy2", "Moy3"};

// Column names by number, spelled as the reads spell them.
constexpr std::array<const char*, 13> kExamSubjectColumns = {
    nullptr,     "BACBEFM1", "BACBEFM2", "BACBEFM3",  "BACBEFM4",  "BACBEFM5", "BACBEFM6",
    "BACBEFM7", "BACBEFM8", "BACBEFM9", "BACBEFM10", "BACBEFM11", "BACBEFM12"};
constexpr std::array<const char*, 13> kExamMarkColumns = {
    nullptr,    "BACBEF1", "BACBEF2", "BACBEF3",  "BACBEF4",  "BACBEF5", "BACBEF6",
    "BACBEF7", "BACBEF8", "BACBEF9", "BACBEF10", "BACBEF11", "BACBEF12"};
constexpr std::array<const char*, 17> kClassSubjectColumns = {
    nullptr, "MA1", "MA2",  "MA3",  "MA4",  "MA5",  "MA6",  "MA7",  "MA8",
    "MA9",   "MA10", "MA11", "MA12", "MA13", "MA14", "MA15", "MA16"};

void Show(RunView& view, const StartMessage& message) {
  view.ShowMessage(message.Title, message.FotmTitle, message.Info);
}

// Closes the source before its restored copy is removed: a copy ends with
// the start request that made it, so the window's next request, a failure
// and a stop all leave no copy behind.
struct SourceCopyRelease {
  SourceDatabase& db;
  std::unique_ptr<SourceCopy>& copy;
  ~SourceCopyRelease() {
    if (copy) db.Close();
  }
};

}  // namespace

TransferRun::TransferRun(RunView& view) : Table1("Table1"), view_(view) {}

TransferRun::~TransferRun() = default;

void TransferRun::Start() {
  if (!FileExistsAt(view_.GetTargetPath())) {
    Show(view_, kMessageA);
    view_.FocusTargetPath();
    return;
  }
  if (!SourceExistsAt(view_.GetSourcePath())) {
    Show(view_, kMessageB);
    view_.FocusSourcePath();
    return;
  }

  Table1.Close();
  Table1.SetTableName(view_.GetTargetPath());

  // The target is only emptied once the source is open, so that a source that
  // cannot be reached leaves the orientation program's students in place. A
  // check first tells a file that cannot be emptied and then written, reading
  // only; what its records and blocks hold does not matter, as emptying drops
  // them.
  bool targetUsable = false;
  try {
    Table1.CheckBeforeEmptying();
    targetUsable = StudentCodesKeepKeyOrder();
  } catch (const std::exception&) {
    targetUsable = false;
  }
  if (!targetUsable) {
    Show(view_, kMessageC);
    view_.FocusTargetPath();
    return;
  }

  db.Close();
  // A backup given as the source is read from a private restored copy, which
  // lives until this request (and the run it starts) ends, however it ends.
  std::unique_ptr<SourceCopy> copy;
  const SourceCopyRelease release{db, copy};
  try {
    db.SetDBName(OpenableSourcePath(copy));
    OpenDatasets();
  } catch (const EngineBlocked& blocked) {
    engineLeftWaiting_ = true;
    Show(view_, kMessageD);
    view_.SourceEngineBlocked(blocked.LockFolder());
    return;
  } catch (const std::exception&) {
    Show(view_, kMessageD);
    view_.SourceNotOpened();
    return;
  }

  // A stop asked for while the source was being opened ends the request
  // here, before anything is written.
  if (view_.StopRequested()) return;

  try {
    Table1.EmptyTable();
    Table1.Open();
  } catch (const std::exception&) {
    Show(view_, kMessageC);
    view_.FocusTargetPath();
    return;
  }

  db.StartTransaction();
  ExportNotes();
}

std::string TransferRun::OpenableSourcePath(std::unique_ptr<SourceCopy>& copy) {
  RemoveLeftoverSourceCopies();
  const std::string path = view_.GetSourcePath();
  if (IsServerDatabasePath(path) || !IsGbakBackup(path)) return path;
  int lines = 0;
  view_.SourceRestoring(lines);
  copy = std::make_unique<SourceCopy>(path, [&](const std::string&) { view_.SourceRestoring(++lines); });
  return copy->DatabasePath();
}

bool TransferRun::StudentCodesKeepKeyOrder() {
  const int limited = Table1.LimitedKeyColumnCount();
  if (limited == 0) return true;
  // Of the columns the run writes only the student code is known before the
  // source is read: the school code followed by the ordinal's digits, so the
  // school code decides for every record of the run.
  if (limited > 1 || !Table1.IsLimitedKeyColumn("CODE_E")) return false;
  return Table1.KeepsKeyOrder("CODE_E", view_.GetSchoolCode() + PadIndexEtu(1));
}

void TransferRun::ExportNotes() {
  // TOTB's row (and each class's row) may differ from the last run's.
  examSlots_.Forget();
  fibQuery.ExecQuery();
  const int32_t studentCount = fibQuery.FieldByName("toteleve").AsInteger();
  fibQuery.Close();

  progressPosition_ = 0;
  view_.SetProgressPosition(0);
  progressMax_ = studentCount > 0 ? studentCount : 0;
  view_.SetProgressMax(progressMax_);

  TotC.Open();
  TotC.First();
  IndexEtu = 0;
  IndexDivi = 0;
  recordsPosted_ = 0;
  view_.SetStartEnabled(false);

  // Forgotten however the class loop ends: the rows may have moved by the
  // time the record-filling steps are called again.
  struct ForgetRows {
    TransferRun& run;
    ~ForgetRows() {
      run.examSlots_.Forget();
      run.classSubjects_.Forget();
    }
  } forgetRows{*this};
  // A run ended by a stop or a failure still puts the records it posted on
  // the disk; the normal end does so below, where a failure to flush shows.
  struct FlushWhenCutShort {
    ParadoxTable& table;
    ~FlushWhenCutShort() {
      if (std::uncaught_exceptions() == 0) return;
      try {
        table.FlushBuffers();
      } catch (...) {  // the failure under way is the one the user sees
      }
    }
  } flushWhenCutShort{Table1};

  while (!TotC.Eof()) {
    classSubjects_.Forget();  // a new class row: its subject names are read again
    view_.SetStatusText(kClassStatus + TotC.FieldByName("CAPC").AsString());
    view_.ProcessPendingEvents();
    ++IndexDivi;
    TOTE.Open();
    while (!TOTE.Eof()) {
      ++IndexEtu;
      Table1.Append();
      SetStandardInfo();
      SetMoys3AnneExam();
      SetMoysTrimestriele();
      Table1.Post();
      ++recordsPosted_;
      TOTE.Next();
      StepProgressWithinMaximum();
      view_.ProcessPendingEvents();
    }
    TOTE.Close();
    TotC.Next();
  }

  // The records are on the disk before the run says it has ended: the
  // machine may be switched off right after.
  Table1.FlushBuffers();
  progressPosition_ = 0;
  view_.SetProgressPosition(0);
  view_.SetStatusText(kRunFinished);
}

void TransferRun::StepProgressWithinMaximum() {
  // Students of the level whose class has no row among the classes are
  // counted but not written, and the reverse can happen when rows change
  // between the count and the walk: the bar then stays at its maximum.
  if (progressPosition_ >= progressMax_) return;
  ++progressPosition_;
  view_.StepProgress();
}

void TransferRun::PutText(const char* column, const std::string& text) {
  Table1.FieldByName(column).SetAsString(text);
}

void TransferRun::SetStandardInfo() {
  // Each column reads its source before it finds its target, one after the other.
  PutText("CODE_E", view_.GetSchoolCode() + PadIndexEtu(IndexEtu));
  PutText("SEXE", TOTE.FieldByName("Sex").AsString() == kFemale ? "2" : "1");
  PutText("nom", TOTE.FieldByName("nom").AsString());
  PutText("prenom", TOTE.FieldByName("prenom").AsString());
  Table1.FieldByName("class").SetAsInteger(IndexDivi);
  PutText("nom francais",
          TOTE.FieldByName("Prenom_fr").AsString() + " " + TOTE.FieldByName("nom_fr").AsString());
  try {
    // A date of birth that is missing or that the column cannot take is left out
    // without a word: the rest of the student is still worth writing.
    PutText("date_nais", TOTE.FieldByName("daten").AsString());
  } catch (const std::exception&) {
  }
  PutText("lieu_nais", TOTE.FieldByName("lieun").AsString());
  PutText("adresse", TOTE.FieldByName("adres1").AsString());
  PutText("prof_p", TOTE.FieldByName("foncp").AsString());
  PutText("prof_m", TOTE.FieldByName("foncm").AsString());
  PutText("nbf_m", TOTE.FieldByName("FRE_G").AsString());
  PutText("nbf_f", TOTE.FieldByName("FRE_F").AsString());
  PutText("v1", StreamOfCode(CharacterAt(TOTE.FieldByName("RAG").AsString(), 0)));
  PutText("afect_prof2", StreamOfCode(CharacterAt(TOTE.FieldByName("RAG").AsString(), 1)));
  PutText("afect_vuvo", StreamOfCode(TOTE.FieldByName("RAGM").AsString()));
  PutText("afect_prof", StreamOfCode(TOTE.FieldByName("RAGP").AsString()));
}

void TransferRun::SetMoys3AnneExam() {
  for (const AnnualStep& step : kAnnualSteps) {
    const double average = step.average ? TOTE.FieldByName(step.average).AsFloat() : 0.0;
    PutText(step.averageColumn, markTexts_.Of(average));
    if (step.examColumn) PutText(step.examColumn, ExamMoy(step.subject));
  }
}

std::string TransferRun::ExamMoy(uint8_t k) {
  // The slot of subject k depends only on TOTB's row, which stands still for
  // the whole run.
  const int slot = examSlots_.SlotOf(
      k, [this](int n) { return TOTB.FieldByName(kExamSubjectColumns[static_cast<size_t>(n)]).AsString(); });
  if (slot == 0) return std::string();
  return markTexts_.Of(TOTE.FieldByName(kExamMarkColumns[static_cast<size_t>(slot)]).AsFloat());
}

void TransferRun::SetMoysTrimestriele() {
  TOTN.Open();
  TOTN.First();
  while (!TOTN.Eof()) {
    const int32_t idmat = TOTN.FieldByName("IDMAT").AsInteger();
    if (idmat >= 1 && idmat <= ClassSubjects::kCount) {
      // Which subject the class's name number idmat is depends only on TotC's
      // row: within a class it is found once.
      const int found = classSubjects_.IndexOf(idmat, kTrimesterSubjectNumbers, [this](int number) {
        return TotC.FieldByName(kClassSubjectColumns[static_cast<size_t>(number)]).AsString();
      });
      if (found >= 0) {
        const TrimesterSubject& subject = kTrimesterSubjects[static_cast<size_t>(found)];
        for (std::size_t t = 0; t < kTrimesterAverages.size(); ++t) {
          PutText(subject.columns[t], markTexts_.Of(TOTN.FieldByName(kTrimesterAverages[t]).AsFloat()));
        }
      }
    }
    TOTN.Next();
  }
}

std::string TransferRun::PadIndexEtu(int32_t AIndexEtu) {
  const std::string digits = std::to_string(AIndexEtu);
  if (AIndexEtu < 10) return "000" + digits;
  if (AIndexEtu < 100) return "00" + digits;
  if (AIndexEtu < 1000) return "0" + digits;
  return digits;
}

}  // namespace eleve
