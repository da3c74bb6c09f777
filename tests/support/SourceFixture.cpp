/*
 * Creates a Firebird file with its tables and indexes, then fills it through one session that
 * lives as long as the fixture. Each Add method lays its arguments out as a list of values in the
 * order of its column list, asks for parameters to match, runs a prepared insert and commits.
 * Unset optionals and empty strings become NULL on the way, and text values are converted to
 * windows-1256. Only ExecBytes lets a caller's bytes through unchanged.
 */
#include "SourceFixture.h"

#include "common/DataError.h"
#include "platform/CodePageText.h"
#include "FirebirdSession.h"
#include "SampleSource.h"

namespace eleve {

namespace {

// UTF-8 text as the legacy windows-1256 bytes of a database made without a
// character set; DataError for characters that code page lacks.
std::string Utf8ToWindows1256(std::string_view utf8) {
  std::string bytes;
  // A failed conversion throws before anything reaches the database, so no altered or shortened
  // text is stored.
  if (!platform::CodePageText::Open(1256)->FromUtf8(utf8, bytes))
    throw DataError("A text for the windows-1256 code page has a character the page lacks");
  return bytes;
}

FirebirdValue Text(const std::string& utf8) {
  if (utf8.empty()) return std::monostate{};
  return Utf8ToWindows1256(utf8);
}

FirebirdValue Number(const std::optional<double>& v) {
  if (!v) return std::monostate{};
  return *v;
}

// Widened to 64 bits because whole numbers are bound as int64_t throughout this class.
FirebirdValue Whole(const std::optional<int>& v) {
  if (!v) return std::monostate{};
  return static_cast<int64_t>(*v);
}

}  // namespace

SourceFixture::SourceFixture(std::string path) : path_(std::move(path)) {
  session_ = FirebirdSession::Create(path_, 4096);
  // Tables come before indexes, and each statement is committed by itself, because an index can
  // only be created on a table that already exists.
  for (const auto* list : {&PedagogyTableStatements(), &PedagogyIndexStatements()}) {
    for (const std::string& statement : *list) {
      session_->Exec(statement);
      session_->Commit();
    }
  }
}

// Defined here, where FirebirdSession is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
SourceFixture::~SourceFixture() = default;

const std::string& SourceFixture::Path() const { return path_; }

// Converting the whole statement leaves its SQL words intact, since ASCII characters have the same
// bytes in windows-1256.
void SourceFixture::Exec(const std::string& sql) { ExecBytes(Utf8ToWindows1256(sql)); }

void SourceFixture::ExecBytes(const std::string& sql) {
  session_->Exec(sql);
  session_->Commit();
}

void SourceFixture::AddLevel(const std::vector<std::string>& examSubjects, int indb) {
  if (examSubjects.size() > 12) throw DataError("AddLevel: at most 12 exam subjects");
  std::vector<FirebirdValue> values{int64_t{indb}, int64_t{1}};
  // Always appends 12 values, so the list has 14 whatever the number of subjects: two subjects
  // give two texts and ten NULLs.
  for (size_t i = 0; i < 12; ++i) values.push_back(i < examSubjects.size() ? Text(examSubjects[i]) : std::monostate{});
  FirebirdSession::Prepared insert(*session_, "INSERT INTO TOTB (INDB, INDF" + SqlNumberedColumns("BACBEFM", 12) +
                                                  ") VALUES (" + SqlParameterList(values.size()) + ")");
  insert.Run(values);
  session_->Commit();
}

void SourceFixture::AddClass(int id, int indc, const std::string& capc, const std::vector<std::string>& subjects,
                             int indb) {
  if (subjects.size() > 16) throw DataError("AddClass: at most 16 subjects");
  // These six values must stay in the order of the six columns named before MA1; the 16 subject
  // slots that follow bring the total to 22.
  std::vector<FirebirdValue> values{int64_t{id}, int64_t{1}, int64_t{indc}, int64_t{indb}, int64_t{1}, Text(capc)};
  for (size_t i = 0; i < 16; ++i) values.push_back(i < subjects.size() ? Text(subjects[i]) : std::monostate{});
  FirebirdSession::Prepared insert(*session_, "INSERT INTO TOTC (ID, INDF, INDC, INDB, SYSB, CAPC" +
                                                  SqlNumberedColumns("MA", 16) + ") VALUES (" +
                                                  SqlParameterList(values.size()) + ")");
  insert.Run(values);
  session_->Commit();
}

void SourceFixture::AddStudent(const Student& s) {
  // The 18 values are matched to the columns below by position alone, so a new field must be added
  // at the same place in both lists.
  std::vector<FirebirdValue> student{
      int64_t{s.id},  int64_t{s.inde},  int64_t{1},        int64_t{s.indc},     int64_t{s.indb},
      Text(s.nom),    Text(s.prenom),   Text(s.nom_fr),    Text(s.prenom_fr),   Text(s.sex),
      s.daten ? FirebirdValue(*s.daten) : FirebirdValue(std::monostate{}),
      Text(s.lieun),  Whole(s.fre_g),   Whole(s.fre_f),    Text(s.foncp),       Text(s.foncm),
      Text(s.adres1), Text(s.magic)};
  FirebirdSession::Prepared insertStudent(
      *session_,
      "INSERT INTO TOTE (ID, INDE, INDF, INDC, INDB, NOM, PRENOM, NOM_FR, PRENOM_FR, SEX, DATEN, LIEUN, "
      "FRE_G, FRE_F, FONCP, FONCM, ADRES1, MAGIC) VALUES (" +
          SqlParameterList(student.size()) + ")");
  insertStudent.Run(student);
  if (s.hasOrient) {
    // Four leading values, 12 BACBEF marks and 14 M marks make 30, in the order in which the
    // column list is assembled.
    std::vector<FirebirdValue> orient{int64_t{s.id}, Text(s.rag), Text(s.ragp), Text(s.ragm)};
    for (const auto& v : s.bacbef) orient.push_back(Number(v));
    for (const auto& v : s.m) orient.push_back(Number(v));
    FirebirdSession::Prepared insertOrient(*session_, "INSERT INTO ORIENT (ID, RAG, RAGP, RAGM" +
                                                          SqlNumberedColumns("BACBEF", 12) + SqlNumberedColumns("M", 14) +
                                                          ") VALUES (" + SqlParameterList(orient.size()) + ")");
    insertOrient.Run(orient);
  }
  // One commit covers both inserts, so another connection never sees the student without its
  // orientation row.
  session_->Commit();
}

void SourceFixture::AddTrimester(int studentId, int idmat, std::optional<double> moy1, std::optional<double> moy2,
                                 std::optional<double> moy3) {
  FirebirdSession::Prepared insert(*session_,
                                   "INSERT INTO TMPNPR (IDMAT, IDETU, MOY1, MOY2, MOY3) VALUES (?, ?, ?, ?, ?)");
  // The subject number goes first here although the method takes the student first; swapping them
  // would still insert, but under the wrong keys.
  insert.Run({int64_t{idmat}, int64_t{studentId}, Number(moy1), Number(moy2), Number(moy3)});
  session_->Commit();
}

}  // namespace eleve
