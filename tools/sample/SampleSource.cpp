/*
 * Builds a Firebird database file with one made-up school level in it, and supplies the table,
 * index and insert pieces that go into it. WriteSampleSource replaces the file, commits the
 * tables, inserts the level's row, then walks class by class and student by student, and adds the
 * indexes last. One random generator, seeded from the options, is passed to the helpers, so adding
 * or moving a draw changes the values drawn after it. Rows agree with each other through numbers
 * computed in the loops, not through constraints in the tables.
 */
#include "SampleSource.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>

#include "common/DataError.h"
#include "FirebirdSession.h"
#include "source/FirebirdText.h"
#include "SubjectNames.h"
#include "platform/FileSystem.h"

namespace eleve {

namespace {

// Each piece starts with the comma, so the result can only follow a column already in the
// statement. Prefix M from 1 to 2 gives M1 and M2, each on its own line after a comma.
std::string ColumnList(const std::string& prefix, int first, int last, const std::string& type) {
  std::string out;
  for (int i = first; i <= last; ++i) out += ",\n  " + prefix + std::to_string(i) + " " + type;
  return out;
}

}  // namespace

const std::vector<std::string>& PedagogyTableStatements() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const std::vector<std::string> statements = [] {
    std::vector<std::string> s;
    s.push_back("CREATE TABLE TOTB (\n  INDB INTEGER,\n  INDF INTEGER" + ColumnList("M", 1, 16, "VARCHAR(40)") +
                ColumnList("BACBEFM", 1, 12, "VARCHAR(40)") + ")");
    s.push_back(
        "CREATE TABLE TOTC (\n  ID INTEGER NOT NULL,\n  INDF INTEGER,\n  INDC INTEGER,\n  INDB INTEGER,\n"
        "  SYSB INTEGER,\n  CAPC VARCHAR(40)" +
        ColumnList("MA", 1, 16, "VARCHAR(40)") + ")");
    s.push_back(
        "CREATE TABLE TOTE (\n  ID INTEGER NOT NULL,\n  INDE INTEGER,\n  INDF INTEGER,\n  INDC INTEGER,\n"
        "  INDB INTEGER,\n  NOM VARCHAR(40),\n  PRENOM VARCHAR(40),\n  NOM_FR VARCHAR(40),\n"
        "  PRENOM_FR VARCHAR(40),\n  SEX VARCHAR(10),\n  DATEN DATE,\n  LIEUN VARCHAR(40),\n"
        "  FRE_G INTEGER,\n  FRE_F INTEGER,\n  NOMP VARCHAR(40),\n  NOMM VARCHAR(40),\n"
        "  FONCP VARCHAR(40),\n  FONCM VARCHAR(40),\n  ADRES1 VARCHAR(80),\n  MAGIC CHAR(1))");
    s.push_back("CREATE TABLE ORIENT (\n  ID INTEGER NOT NULL,\n  RAG VARCHAR(4),\n  RAGP VARCHAR(4),\n"
                "  RAGM VARCHAR(4),\n  DES VARCHAR(40)" +
                ColumnList("BACBEF", 1, 12, "DOUBLE PRECISION") + ColumnList("M", 1, 14, "DOUBLE PRECISION") +
                ",\n  MOYEXAM DOUBLE PRECISION)");
    s.push_back(
        "CREATE TABLE TMPNPR (\n  IDMAT INTEGER,\n  IDETU INTEGER,\n  MOY1 NUMERIC(9,2),\n"
        "  MOY2 NUMERIC(9,2),\n  MOY3 NUMERIC(9,2),\n  MOYA NUMERIC(9,2))");
    return s;
  }();
  return statements;
}

// Kept apart from the table statements so that a caller can load the rows between the two lists.
const std::vector<std::string>& PedagogyIndexStatements() {
  static const std::vector<std::string> statements = {
      "CREATE INDEX TOTE_INDC ON TOTE (INDC)",
      "CREATE INDEX ORIENT_ID ON ORIENT (ID)",
      "CREATE INDEX TMPNPR_IDETU ON TMPNPR (IDETU)",
  };
  return statements;
}

namespace {

// One name in both scripts. Drawing the pair at once keeps the Arabic and French columns of a
// student in agreement.
struct Person {
  const char* arabic;
  const char* french;
};

constexpr Person kBoys[] = {
    {"محمد", "Mohamed"},   {"أحمد", "Ahmed"},     {"يوسف", "Youcef"},       {"عبد الرحمن", "Abderrahmane"},
    {"إسماعيل", "Ismail"}, {"أمين", "Amine"},     {"رياض", "Riad"},         {"كريم", "Karim"},
    {"سفيان", "Sofiane"},  {"بلال", "Bilal"},     {"ياسين", "Yacine"},      {"عمر", "Omar"},
    {"خالد", "Khaled"},    {"هشام", "Hichem"},    {"نبيل", "Nabil"},        {"مراد", "Mourad"},
    {"إلياس", "Ilyes"},    {"أنس", "Anes"},       {"زكرياء", "Zakaria"},    {"وليد", "Walid"},
};

constexpr Person kGirls[] = {
    {"فاطمة", "Fatima"},  {"أمينة", "Amina"},     {"مريم", "Meriem"},    {"خديجة", "Khadidja"},
    {"سارة", "Sara"},     {"إيمان", "Imane"},     {"نور الهدى", "Nour El Houda"}, {"ياسمين", "Yasmine"},
    {"أسماء", "Asma"},    {"هاجر", "Hadjer"},     {"رانية", "Rania"},    {"لينة", "Lina"},
    {"آية", "Aya"},       {"شيماء", "Chaima"},    {"سلمى", "Salma"},     {"ريم", "Rim"},
    {"دنيا", "Dounia"},   {"وفاء", "Wafa"},       {"نسرين", "Nesrine"},  {"إكرام", "Ikram"},
};

constexpr Person kFamilies[] = {
    {"بن علي", "Benali"},     {"بوزيد", "Bouzid"},     {"حداد", "Haddad"},       {"مسعودي", "Messaoudi"},
    {"شريف", "Cherif"},       {"بلقاسم", "Belkacem"},  {"زروقي", "Zerrouki"},    {"بن يوسف", "Benyoucef"},
    {"عمراني", "Amrani"},     {"قاسمي", "Kacemi"},     {"سعيدي", "Saidi"},       {"بوعزة", "Bouazza"},
    {"لعربي", "Larbi"},       {"مرابط", "Merabet"},    {"بن صالح", "Bensalah"},  {"دحماني", "Dahmani"},
    {"حمادي", "Hammadi"},     {"بوشامة", "Bouchama"},  {"رحماني", "Rahmani"},    {"يحياوي", "Yahiaoui"},
};

constexpr const char* kPlaces[] = {"الجزائر", "وهران", "قسنطينة", "عنابة", "البليدة",
                                   "سطيف",    "تلمسان", "بجاية",   "باتنة", "بسكرة"};
constexpr const char* kFathersJobs[] = {"معلم", "فلاح", "تاجر", "طبيب", "مهندس", "موظف", "سائق", "بطال", "حرفي"};
constexpr const char* kMothersJobs[] = {"ماكثة بالبيت", "أستاذة", "ممرضة", "موظفة", "طبيبة", "خياطة"};
constexpr const char* kStreets[] = {"حي 500 مسكن", "شارع الاستقلال", "حي النصر", "حي الأمل", "شارع أول نوفمبر"};
// The streams of a code digit: 1 to 4.
constexpr const char* kStreamCodes[] = {"12", "21", "13", "31", "14", "41", "23", "32", "1", "2", "3", ""};

// The subjects a middle-school class studies, in the order of its MA columns
// and of the IDMAT numbers of its trimester rows.
constexpr uint8_t kClassSubjects[] = {4, 1, 7, 8, 6, 24, 5, 2, 3, 14, 9, 10, 25, 26};
// The exam slots of the level (BACBEFM1..12).
constexpr uint8_t kExamSubjects[] = {1, 2, 3, 4, 24, 5, 7, 8, 6, 14, 9, 10};

// Taking the array by reference lets the compiler deduce N. The distribution includes both ends,
// hence N - 1; the result refers to the array's own element, not to a copy.
template <class T, size_t N>
const T& Pick(std::mt19937& random, const T (&items)[N]) {
  return items[std::uniform_int_distribution<size_t>(0, N - 1)(random)];
}

// A variant of subject k as one school or another spells it.
std::string SubjectName(std::mt19937& random, uint8_t k) {
  // Subject numbers start at 1 and rows at 0, so k must not be 0. Each call draws again, so two
  // classes can spell the same subject differently.
  return std::string(SubjectNames[k - 1][std::uniform_int_distribution<int>(0, 4)(random)]);
}

// A mark out of 20 in quarter points around a student's level.
double Mark(std::mt19937& random, double level) {
  // Most draws fall within a few points of the level. A draw of 13.37 becomes 53.48 quarters,
  // rounds to 53 and gives 13.25. Clamping comes first, and since 0 and 20 are whole quarters,
  // rounding cannot leave the range.
  double m = std::normal_distribution<double>(level, 2.5)(random);
  m = std::clamp(m, 0.0, 20.0);
  return std::round(m * 4.0) / 4.0;
}

}  // namespace

// A count of 3 gives "?, ?, ?" and 0 gives an empty string. The count has to match the number of
// values later handed to Run.
std::string SqlParameterList(size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += i == 0 ? "?" : ", ?";
  return out;
}

// The leading comma means at least one named column must come before it. MA with last 2 gives ",
// MA1, MA2".
std::string SqlNumberedColumns(const std::string& prefix, int last) {
  std::string out;
  for (int i = 1; i <= last; ++i) out += ", " + prefix + std::to_string(i);
  return out;
}

// The options are checked before the old file is touched, so a bad option leaves it in place. A
// failure while the rows go in leaves the new file with its tables but no rows, since the session
// rolls back what was not committed.
SampleSourceSummary WriteSampleSource(const std::string& path, const SampleSourceOptions& options) {
  if (options.students < 0) throw DataError("The number of students cannot be negative");
  // Also keeps the division of students among classes below from dividing by zero.
  if (options.classes < 1) throw DataError("A level needs at least one class");
  // The upper bound keeps the class loop inside kClassSubjects. Zero passes, as it asks for a
  // varying count.
  if (options.subjectsPerClass < 0 || options.subjectsPerClass > static_cast<int>(std::size(kClassSubjects))) {
    throw DataError("A class has from 1 to " + std::to_string(std::size(kClassSubjects)) + " subjects");
  }
  std::error_code ignored;
  // The removal's own error is dropped because a missing file is no problem; the check after it
  // catches a file that is still there.
  std::filesystem::remove(platform::PathFromUtf8(path), ignored);
  if (platform::IsRegularFile(path)) throw DataError("Cannot replace " + path);

  std::mt19937 random(options.seed);
  const auto toWindows1256 = platform::CodePageText::Open(1256);
  // Texts go in as the legacy program stores them: windows-1256 bytes; empty as NULL.
  auto text = [&](const std::string& utf8) -> FirebirdValue {
    if (utf8.empty()) return std::monostate{};
    std::string bytes;
    // Stops the run rather than storing a text with characters lost.
    if (!toWindows1256->FromUtf8(utf8, bytes)) throw DataError("A sample text has a character windows-1256 lacks");
    return bytes;
  };
  auto session = FirebirdSession::Create(path, 8192);
  for (const std::string& statement : PedagogyTableStatements()) {
    // Firebird makes a new table usable by other statements once its creation is committed, and
    // the inserts prepared below need these tables.
    session->Exec(statement);
    session->Commit();
  }
  SampleSourceSummary summary;

  // The level: its exam subjects, each under one of its names.
  {
    // The same 53 and 1 go into INDB and INDF of every class and student row, which ties them to
    // this level. The values follow the column order of the insert below; M1 to M16 are not listed
    // there and stay NULL.
    std::vector<FirebirdValue> level{int64_t{53}, int64_t{1}};
    for (uint8_t k : kExamSubjects) level.push_back(text(SubjectName(random, k)));
    FirebirdSession::Prepared insert(*session, "INSERT INTO TOTB (INDB, INDF" + SqlNumberedColumns("BACBEFM", 12) +
                                                   ") VALUES (" + SqlParameterList(level.size()) + ")");
    insert.Run(level);
  }

  // The four inserts are prepared once and run for many rows. They hold a reference to the
  // session, so they must be declared after it to be destroyed before it.
  FirebirdSession::Prepared insertClass(
      *session, "INSERT INTO TOTC (ID, INDF, INDC, INDB, SYSB, CAPC" + SqlNumberedColumns("MA", 16) + ") VALUES (" +
                    SqlParameterList(22) + ")");
  FirebirdSession::Prepared insertStudent(
      *session,
      "INSERT INTO TOTE (ID, INDE, INDF, INDC, INDB, NOM, PRENOM, NOM_FR, PRENOM_FR, SEX, DATEN, LIEUN, "
      "FRE_G, FRE_F, NOMP, NOMM, FONCP, FONCM, ADRES1, MAGIC) VALUES (" +
          SqlParameterList(20) + ")");
  // The 32 parameters are 5 leading columns, 12 BACBEF, 14 M and MOYEXAM.
  FirebirdSession::Prepared insertOrient(*session, "INSERT INTO ORIENT (ID, RAG, RAGP, RAGM, DES" +
                                                       SqlNumberedColumns("BACBEF", 12) + SqlNumberedColumns("M", 14) +
                                                       ", MOYEXAM) VALUES (" + SqlParameterList(32) + ")");
  FirebirdSession::Prepared insertTrimester(
      *session, "INSERT INTO TMPNPR (IDMAT, IDETU, MOY1, MOY2, MOY3, MOYA) VALUES (?, ?, ?, ?, ?, ?)");

  // One buffer for all trimester rows: its six slots are overwritten before each run.
  std::vector<FirebirdValue> trimester(6);
  // Counts on across classes, so ids are unique in the file, starting at 1001. The same id goes
  // into TOTE.ID, ORIENT.ID and TMPNPR.IDETU.
  int studentId = 1000;
  for (int c = 0; c < options.classes; ++c) {
    // The class number that student rows repeat in INDC; it differs from the class row's ID, which
    // starts at 1.
    const int indc = 100 + c;
    std::vector<FirebirdValue> row{int64_t{c + 1}, int64_t{1}, int64_t{indc}, int64_t{53}, int64_t{1},
                                   text("4 متوسط " + std::to_string(c + 1))};
    size_t subjectCount = std::size(kClassSubjects);
    if (options.subjectsPerClass > 0) {
      subjectCount = static_cast<size_t>(options.subjectsPerClass);
    } else if (std::uniform_int_distribution<int>(0, 3)(random) == 0) {
      // Drops the last entry of kClassSubjects, in about one class of four, so the positions of
      // the others do not move.
      --subjectCount;  // some classes lack Amazigh
    }
    // Always adds 16 values, with NULL past the class's subjects, because the insert expects 6 +
    // 16 = 22.
    for (size_t i = 0; i < 16; ++i) {
      row.push_back(i < subjectCount ? text(SubjectName(random, kClassSubjects[i])) : std::monostate{});
    }
    insertClass.Run(row);
    ++summary.classes;

    // The remainder goes one each to the first classes: 10 students in 4 classes make 3, 3, 2 and
    // 2.
    const int inClass = options.students / options.classes + (c < options.students % options.classes ? 1 : 0);
    for (int s = 0; s < inClass; ++s) {
      const int id = ++studentId;
      const bool girl = std::uniform_int_distribution<int>(0, 1)(random) == 1;
      const Person& first = girl ? Pick(random, kGirls) : Pick(random, kBoys);
      const Person& family = Pick(random, kFamilies);
      const Person& father = Pick(random, kBoys);
      const Person& mother = Pick(random, kGirls);
      // Days stop at 28 so that every month and year drawn gives a real date.
      CivilDateTime born{std::uniform_int_distribution<int>(2009, 2012)(random),
                         std::uniform_int_distribution<int>(1, 12)(random),
                         std::uniform_int_distribution<int>(1, 28)(random)};
      std::vector<FirebirdValue> student;
      student.reserve(20);
      student.emplace_back(int64_t{id});
      // The number within the class, starting again at 1 in each.
      student.emplace_back(int64_t{s + 1});
      student.emplace_back(int64_t{1});
      student.emplace_back(int64_t{indc});
      student.emplace_back(int64_t{53});
      student.push_back(text(family.arabic));
      student.push_back(text(first.arabic));
      student.push_back(text(family.french));
      student.push_back(text(first.french));
      // Follows the same flag that chose the list of first names, so the two agree.
      student.push_back(text(girl ? "أ" : "ذ"));
      student.emplace_back(born);
      student.push_back(text(Pick(random, kPlaces)));
      student.emplace_back(int64_t{std::uniform_int_distribution<int>(0, 4)(random)});
      student.emplace_back(int64_t{std::uniform_int_distribution<int>(0, 4)(random)});
      // The father shares the student's family name, while the mother gets a family name drawn
      // separately.
      student.push_back(text(std::string(father.arabic) + " " + family.arabic));
      student.push_back(text(std::string(mother.arabic) + " " + Pick(random, kFamilies).arabic));
      student.push_back(text(Pick(random, kFathersJobs)));
      student.push_back(text(Pick(random, kMothersJobs)));
      student.push_back(text(std::string(Pick(random, kStreets)) + " رقم " +
                             std::to_string(std::uniform_int_distribution<int>(1, 200)(random))));
      // Skips the conversion, as an ASCII letter has the same byte in windows-1256.
      student.emplace_back(std::string("o"));
      insertStudent.Run(student);

      // One level per student drives the exam marks, the averages and the trimester marks, so a
      // strong student is strong throughout.
      const double level = std::uniform_real_distribution<double>(7.0, 17.0)(random);
      std::vector<FirebirdValue> orient{int64_t{id}, text(Pick(random, kStreamCodes)),
                                        text(std::to_string(std::uniform_int_distribution<int>(1, 4)(random))),
                                        text("0" + std::to_string(std::uniform_int_distribution<int>(1, 4)(random))),
                                        std::monostate{}};
      double examSum = 0;
      for (int i = 0; i < 12; ++i) {
        const double mark = Mark(random, level);
        examSum += mark;
        orient.push_back(mark);
      }
      // A missing average still adds a NULL, which keeps the row at 32 values. The draw has 31
      // outcomes, so about one in 31 is missing.
      for (int i = 0; i < 14; ++i) {
        // A few averages are missing, as in a real register.
        if (std::uniform_int_distribution<int>(0, 30)(random) == 0) orient.push_back(std::monostate{});
        else orient.push_back(Mark(random, level));
      }
      // Rounded to two decimals: a sum of 151.25 over 12 is 12.604 and is stored as 12.6.
      orient.push_back(std::round(examSum / 12.0 * 100.0) / 100.0);
      insertOrient.Run(orient);

      // IDMAT is the subject's position in the class, not its number in kClassSubjects: row 7
      // belongs to column MA7, which holds a name of subject 5.
      for (size_t k = 1; k <= subjectCount; ++k) {
        const double t1 = Mark(random, level), t2 = Mark(random, level), t3 = Mark(random, level);
        trimester[0] = int64_t(k);
        trimester[1] = int64_t{id};
        trimester[2] = t1;
        trimester[3] = t2;
        trimester[4] = t3;
        // Marks of 10.25, 11.5 and 12.25 average 11.333 and give 11.33, matching the two decimals
        // of MOYA.
        trimester[5] = std::round((t1 + t2 + t3) / 3.0 * 100.0) / 100.0;
        insertTrimester.Run(trimester);
        ++summary.trimesterRows;
      }
      ++summary.students;
    }
  }
  // All rows since the tables were made are committed together here. Each index is then built once
  // over the finished rows instead of being updated by every insert.
  session->Commit();
  for (const std::string& statement : PedagogyIndexStatements()) {
    session->Exec(statement);
    session->Commit();
  }
  return summary;
}

}  // namespace eleve
