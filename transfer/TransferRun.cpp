#include "TransferRun.h"

#include <array>
#include <exception>
#include <optional>
#include <vector>

#include "FilePresence.h"
#include "source/BoundedAttach.h"
#include "MarkColumns.h"
#include "source/FirebirdPath.h"
#include "source/FirebirdRestore.h"
#include "SourceCopy.h"
#include "Streams.h"
#include "Utf8Text.h"
#include "WrittenColumns.h"
#include "source/FirebirdClient.h"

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

// The columns of the datasets that the run and the record-filling steps
// read, spelled as they spell them (a failure names the column so).
struct TransferRun::RunColumns {
  explicit RunColumns(const SourceDatasets& source)
      : capc(source.TotC.Column("CAPC")),
        sex(source.TOTE.Column("Sex")),
        nom(source.TOTE.Column("nom")),
        prenom(source.TOTE.Column("prenom")),
        prenomFr(source.TOTE.Column("Prenom_fr")),
        nomFr(source.TOTE.Column("nom_fr")),
        daten(source.TOTE.Column("daten")),
        lieun(source.TOTE.Column("lieun")),
        adres1(source.TOTE.Column("adres1")),
        foncp(source.TOTE.Column("foncp")),
        foncm(source.TOTE.Column("foncm")),
        freG(source.TOTE.Column("FRE_G")),
        freF(source.TOTE.Column("FRE_F")),
        rag(source.TOTE.Column("RAG")),
        ragm(source.TOTE.Column("RAGM")),
        ragp(source.TOTE.Column("RAGP")),
        idmat(source.TOTN.Column("IDMAT")) {
    for (const AnnualStep& step : kAnnualSteps) averages.push_back(Optional(source.TOTE, step.average));
    for (const char* name : kExamMarkColumns) examMarks.push_back(Optional(source.TOTE, name));
    for (const char* name : kExamSubjectColumns) examSubjects.push_back(Optional(source.TOTB, name));
    for (const char* name : kClassSubjectColumns) classSubjects.push_back(Optional(source.TotC, name));
    for (const char* name : kTrimesterAverages) trimesterAverages.push_back(source.TOTN.Column(name));
  }

  // The column of that name; none for no name.
  static std::optional<SourceColumn> Optional(const SourceDataset& dataset, const char* name) {
    if (name == nullptr) return std::nullopt;
    return dataset.Column(name);
  }

  SourceColumn capc;
  SourceColumn sex, nom, prenom, prenomFr, nomFr, daten, lieun, adres1, foncp, foncm, freG, freF, rag, ragm, ragp;
  SourceColumn idmat;
  std::vector<std::optional<SourceColumn>> averages;       // by annual step; none: the constant 0
  std::vector<std::optional<SourceColumn>> examMarks;      // TOTE's, by exam slot 1..12
  std::vector<std::optional<SourceColumn>> examSubjects;   // TOTB's, by exam slot 1..12
  std::vector<std::optional<SourceColumn>> classSubjects;  // TotC's, by subject number 1..16
  std::vector<SourceColumn> trimesterAverages;             // TOTN's, by trimester
};

TransferRun::TransferRun(RunView& view)
    : Table1("Table1"), columns_(std::make_unique<RunColumns>(static_cast<const SourceDatasets&>(*this))), view_(view) {}

TransferRun::~TransferRun() = default;

void TransferRun::Start() { StartRequest(true); }

void TransferRun::Check() { StartRequest(false); }

void TransferRun::StartRequest(bool writing) {
  writing_ = writing;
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

  // The target is only replaced once the source is open, so that a source
  // that cannot be reached leaves the orientation program's students in
  // place. A run holds the table from here to the end of its replacement
  // (no other run of ours writes it meanwhile), first finishing or removing
  // what a stopped run left beside it; a check holds nothing and writes
  // nothing. Then a check tells a file that cannot be emptied and then
  // written, reading only; what its records and blocks hold does not matter,
  // as the new table starts empty.
  if (!TargetReady()) return;
  // However the request ends before the run commits, the table is let go
  // as it was; the run's own end commits or discards its new table.
  struct ReleaseTarget {
    ParadoxTable& table;
    ~ReleaseTarget() { table.Close(); }
  } releaseTarget{Table1};
  // What the school typed into the columns the run does not write goes with
  // the old table: the report says so before a run and after it. A table
  // whose records cannot all be read still has its header's columns, which
  // the run needs, so the run goes on without this list.
  if (watcher_) {
    std::vector<ColumnValues> notWritten;
    try {
      notWritten = ColumnsNotWrittenHoldingValues(view_.GetTargetPath());
    } catch (const std::exception&) {
    }
    watcher_->TableRead(view_.GetTargetPath(), notWritten);
  }

  db.Close();
  // A backup given as the source is read from a private restored copy, which
  // lives until this request (and the run it starts) ends, however it ends.
  std::unique_ptr<SourceCopy> copy;
  const SourceCopyRelease release{db, copy};
  try {
    db.SetDBName(OpenableSourcePath(copy));
    if (!OpenSourceLoggingIn()) {
      Show(view_, kMessageD);
      view_.SourceLoginRefused();
      return;
    }
  } catch (const EngineBlocked& blocked) {
    engineLeftWaiting_ = true;
    Show(view_, kMessageD);
    view_.SourceEngineBlocked(blocked.LockFolder());
    return;
  } catch (const DatabaseHeldElsewhere&) {
    Show(view_, kMessageD);
    view_.SourceHeldElsewhere();
    return;
  } catch (const ClientLibraryMissing& missing) {
    Show(view_, kMessageD);
    view_.ClientLibraryMissing(missing.Tried());
    return;
  } catch (const std::exception&) {
    Show(view_, kMessageD);
    view_.SourceNotOpened();
    return;
  }

  // A stop asked for while the source was being opened ends the request
  // here, before anything is written.
  if (view_.StopRequested()) return;

  // A check keeps the table closed: CheckBeforeEmptying has read its
  // columns. A run writes a new, empty table beside the old one.
  if (writing_) {
    try {
      Table1.BeginReplacement();
      Table1.Open();
    } catch (const TargetFolderNotWritable& refused) {
      Show(view_, kMessageC);
      view_.TargetFolderNotWritable(refused.Folder());
      view_.FocusTargetPath();
      return;
    } catch (const std::exception&) {
      Show(view_, kMessageC);
      view_.FocusTargetPath();
      return;
    }
  }

  db.StartTransaction();
  ExportNotes();
}

bool TransferRun::OpenSourceLoggingIn() {
  std::optional<SourceLogin> login = EnvironmentLogin();
  bool remembered = false;
  if (!login) {
    login = view_.RememberedSourceLogin();
    remembered = login.has_value();
  }
  bool typed = false;
  for (;;) {
    db.SetLogin(login);
    try {
      OpenDatasets();
    } catch (const LoginRefused&) {
      db.Close();
      if (remembered) view_.ForgetSourceLogin();
      const std::string userName = login ? login->user : DefaultSourceUserName();
      login = view_.AskSourceLogin(userName, typed);
      if (!login) return false;
      remembered = false;
      typed = true;
      continue;
    }
    if (remembered || typed) view_.SourceLoginAccepted(*login);
    return true;
  }
}

bool TransferRun::TargetReady() {
  // Where another program's open file keeps the table from being replaced
  // (Windows), that is told here, before the source is read, not after.
  bool targetUsable = false;
  std::optional<TableHeldElsewhere> heldElsewhere;
  try {
    Table1.CheckNotHeldElsewhere();
    if (writing_) Table1.Hold();
    Table1.CheckBeforeEmptying();
    targetUsable = StudentCodesKeepKeyOrder();
  } catch (const TableHeldElsewhere& held) {
    heldElsewhere = held;
  } catch (const std::exception&) {
    targetUsable = false;
  }
  if (!targetUsable) {
    Table1.Close();
    Show(view_, kMessageC);
    if (heldElsewhere) view_.TargetHeldElsewhere(heldElsewhere->File(), heldElsewhere->Why());
    view_.FocusTargetPath();
  }
  return targetUsable;
}

TransferRun::Restore TransferRun::RestorePrevious() {
  writing_ = true;
  if (!FileExistsAt(view_.GetTargetPath())) {
    Show(view_, kMessageA);
    view_.FocusTargetPath();
    return Restore::Refused;
  }
  Table1.Close();
  Table1.SetTableName(view_.GetTargetPath());
  // The table is held and checked as a run holds and checks it: a table
  // another program holds, or one a run cannot write, is not exchanged
  // either. Holding it finishes or undoes a restore or a run cut short.
  if (!TargetReady()) return Restore::Refused;
  struct ReleaseTarget {
    ParadoxTable& table;
    ~ReleaseTarget() { table.Close(); }
  } releaseTarget{Table1};
  if (!PreviousGenerationPresent(view_.GetTargetPath())) return Restore::NoPrevious;
  try {
    Table1.RestorePrevious();
  } catch (const std::exception&) {
    Show(view_, kMessageC);
    view_.FocusTargetPath();
    return Restore::Refused;
  }
  return Restore::Restored;
}

std::string TransferRun::OpenableSourcePath(std::unique_ptr<SourceCopy>& copy) {
  RemoveLeftoverSourceCopies();
  const std::string path = view_.GetSourcePath();
  if (IsServerDatabasePath(path)) return path;
  if (!IsGbakBackup(path)) {
    // Attaching writes to the database file (its header page): a check,
    // which must leave the file as it found it, reads a private copy.
    if (!writing_) copy = SourceCopy::CopyOf(path);
    return writing_ ? path : copy->DatabasePath();
  }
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
  if (watcher_) watcher_->RunBegins(*this, Table1);

  // Forgotten however the class loop ends: the rows may have moved by the
  // time the record-filling steps are called again.
  struct ForgetRows {
    TransferRun& run;
    ~ForgetRows() {
      run.examSlots_.Forget();
      run.classSubjects_.Forget();
    }
  } forgetRows{*this};
  // A run ended by a failure still puts the records it posted in the
  // table's place; one ended by a stop request, or before any record was
  // posted, leaves the table as it was. The normal end commits below, where
  // a failure to commit shows.
  struct CommitWhenCutShort {
    TransferRun& run;
    ~CommitWhenCutShort() {
      if (std::uncaught_exceptions() == 0 || !run.writing_) return;
      try {
        if (run.recordsPosted_ > 0 && !run.view_.StopRequested()) run.Table1.CommitReplacementAfterFailure();
        else run.Table1.Close();
      } catch (...) {  // the failure under way is the one the user sees
      }
    }
  } commitWhenCutShort{*this};

  while (!TotC.Eof()) {
    classSubjects_.Forget();  // a new class row: its subject names are read again
    view_.SetStatusText(kClassStatus + columns_->capc.Field().AsString());
    view_.ProcessPendingEvents();
    ++IndexDivi;
    if (watcher_) watcher_->ClassBegins();
    TOTE.Open();
    while (!TOTE.Eof()) {
      ++IndexEtu;
      WriteStudent();
      TOTE.Next();
      StepProgressWithinMaximum();
      view_.ProcessPendingEvents();
    }
    TOTE.Close();
    TotC.Next();
  }

  // The new table is on the disk and in the old one's place before the run
  // says it has ended: the machine may be switched off right after.
  if (writing_) {
    try {
      Table1.CommitReplacement();
    } catch (const TableHeldElsewhere& held) {
      // Nothing was put in place and the new table is gone: the old table
      // stays as it was, and the run may be started again once the other
      // program has let it go.
      if (watcher_) watcher_->RunEnds(studentCount);
      progressPosition_ = 0;
      view_.SetProgressPosition(0);
      Show(view_, kMessageC);
      view_.TargetHeldElsewhere(held.File(), held.Why());
      view_.FocusTargetPath();
      return;
    }
  }
  if (watcher_) watcher_->RunEnds(studentCount);
  progressPosition_ = 0;
  view_.SetProgressPosition(0);
  view_.SetStatusText(kRunFinished);
}

void TransferRun::WriteStudent() {
  if (writing_) Table1.Append();
  else Table1.AppendInMemory();
  if (watcher_) watcher_->RecordBegins();
  SetStandardInfo();
  SetMoys3AnneExam();
  SetMoysTrimestriele();
  if (watcher_) watcher_->RecordFilled();
  if (!writing_) return;
  Table1.Post();
  ++recordsPosted_;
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
  if (!watcher_) {
    Table1.FieldByName(column).SetAsString(text);
    return;
  }
  try {
    Table1.FieldByName(column).SetAsString(text);
  } catch (const std::exception& failure) {
    Refused(column, text, failure, false);
    return;
  }
  watcher_->ValueSet(column, text);
}

void TransferRun::PutTextOrDrop(const char* column, const std::string& text) {
  try {
    Table1.FieldByName(column).SetAsString(text);
  } catch (const std::exception& failure) {
    Refused(column, text, failure, true);
    return;
  }
  if (watcher_) watcher_->ValueSet(column, text);
}

void TransferRun::PutInteger(const char* column, int32_t value) {
  if (!watcher_) {
    Table1.FieldByName(column).SetAsInteger(value);
    return;
  }
  try {
    Table1.FieldByName(column).SetAsInteger(value);
  } catch (const std::exception& failure) {
    Refused(column, std::to_string(value), failure, false);
    return;
  }
  watcher_->ValueSet(column, std::to_string(value));
}

void TransferRun::Refused(const char* column, const std::string& text, const std::exception& failure,
                          bool dropped) {
  if (watcher_) watcher_->ValueRefused(column, text, failure.what(), dropped);
  if (!dropped && writing_) throw;
}

void TransferRun::SetStandardInfo() {
  // Each column reads its source before it finds its target, one after the other.
  PutText("CODE_E", view_.GetSchoolCode() + PadIndexEtu(IndexEtu));
  const RunColumns& c = *columns_;
  PutText("SEXE", c.sex.Field().AsString() == kFemale ? "2" : "1");
  PutText("nom", c.nom.Field().AsString());
  PutText("prenom", c.prenom.Field().AsString());
  PutInteger("class", IndexDivi);
  PutText("nom francais", c.prenomFr.Field().AsString() + " " + c.nomFr.Field().AsString());
  // A date of birth that is missing or that the column cannot take is left out
  // without a word: the rest of the student is still worth writing.
  try {
    PutTextOrDrop("date_nais", c.daten.Field().AsString());
  } catch (const std::exception&) {
  }
  PutText("lieu_nais", c.lieun.Field().AsString());
  PutText("adresse", c.adres1.Field().AsString());
  PutText("prof_p", c.foncp.Field().AsString());
  PutText("prof_m", c.foncm.Field().AsString());
  PutText("nbf_m", c.freG.Field().AsString());
  PutText("nbf_f", c.freF.Field().AsString());
  PutText("v1", StreamOfCode(CharacterAt(c.rag.Field().AsString(), 0)));
  PutText("afect_prof2", StreamOfCode(CharacterAt(c.rag.Field().AsString(), 1)));
  PutText("afect_vuvo", StreamOfCode(c.ragm.Field().AsString()));
  PutText("afect_prof", StreamOfCode(c.ragp.Field().AsString()));
}

void TransferRun::SetMoys3AnneExam() {
  for (size_t i = 0; i < kAnnualSteps.size(); ++i) {
    const AnnualStep& step = kAnnualSteps[i];
    const std::optional<SourceColumn>& column = columns_->averages[i];
    const double average = column ? column->Field().AsFloat() : 0.0;
    PutText(step.averageColumn, markTexts_.Of(average));
    if (step.examColumn) PutText(step.examColumn, ExamMoy(step.subject));
  }
}

std::string TransferRun::ExamMoy(uint8_t k) {
  // The slot of subject k depends only on TOTB's row, which stands still for
  // the whole run.
  const int slot = examSlots_.SlotOf(
      k, [this](int n) { return columns_->examSubjects[static_cast<size_t>(n)]->Field().AsString(); });
  if (slot == 0) return std::string();
  return markTexts_.Of(columns_->examMarks[static_cast<size_t>(slot)]->Field().AsFloat());
}

void TransferRun::SetMoysTrimestriele() {
  TOTN.Open();
  TOTN.First();
  while (!TOTN.Eof()) {
    const int32_t idmat = columns_->idmat.Field().AsInteger();
    if ((idmat < 1 || idmat > ClassSubjects::kCount) && watcher_) watcher_->TrimesterRowSkipped(idmat);
    if (idmat >= 1 && idmat <= ClassSubjects::kCount) {
      // Which subject the class's name number idmat is depends only on TotC's
      // row: within a class it is found once.
      const int found = classSubjects_.IndexOf(idmat, kTrimesterSubjectNumbers, [this](int number) {
        return columns_->classSubjects[static_cast<size_t>(number)]->Field().AsString();
      });
      if (found >= 0) {
        const TrimesterSubject& subject = kTrimesterSubjects[static_cast<size_t>(found)];
        for (std::size_t t = 0; t < kTrimesterAverages.size(); ++t) {
          PutText(subject.columns[t], markTexts_.Of(columns_->trimesterAverages[t].Field().AsFloat()));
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
