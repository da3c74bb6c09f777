#pragma once
// A real pedagogy database for tests: a new dialect-1 Firebird file (default
// character set NONE) with the tables TOTB, TOTC, TOTE, ORIENT and TMPNPR typed
// as the legacy program keeps them, and compact ways to fill them.
//
// Column types: keys INTEGER; texts VARCHAR holding windows-1256 bytes (MAGIC
// is CHAR(1)); RAG/RAGP/RAGM VARCHAR(4) ("04" stays "04"); DATEN DATE (a
// timestamp in dialect 1); the orient marks BACBEF1..12, M1..14 and MOYEXAM
// DOUBLE PRECISION; the trimester averages MOY1..3 and MOYA NUMERIC(9,2)
// (scaled integers, so 12.345 is stored as 12.35).
//
// Every call commits at once, so a SourceDatabase opened afterwards sees the
// rows. Each fixture keeps one attachment open for its life; use one fixture
// per file, in a TempDir of its own (tests may run in parallel processes).

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/RegionalSettings.h"

namespace eleve {

class FirebirdSession;

class SourceFixture {
 public:
  // Creates the file with the five tables, empty. DataError when it exists.
  explicit SourceFixture(std::string path);
  ~SourceFixture();
  SourceFixture(const SourceFixture&) = delete;
  SourceFixture& operator=(const SourceFixture&) = delete;

  const std::string& Path() const;

  // Runs one statement (dialect 1) and commits; UTF-8 text in it is stored as
  // windows-1256 bytes (the whole text is converted before it is sent).
  void Exec(const std::string& sql);
  // Runs one statement with its bytes unchanged (e.g. UTF-8 for a column
  // declared CHARACTER SET UTF8) and commits.
  void ExecBytes(const std::string& sql);

  // A TOTB row: INDB = indb, INDF = 1, BACBEFM1.. from the list (at most 12),
  // the rest NULL.
  void AddLevel(const std::vector<std::string>& examSubjects, int indb = 53);

  // A TOTC row: ID, INDC, CAPC, INDB, INDF = 1, SYSB = 1, MA1.. from the list
  // (at most 16), the rest NULL.
  void AddClass(int id, int indc, const std::string& capc, const std::vector<std::string>& subjects,
                int indb = 53);

  struct Student {
    int id = 0;
    int inde = 0;
    int indc = 0;
    int indb = 53;
    std::string magic = "o";
    std::string nom{}, prenom{}, nom_fr{}, prenom_fr{}, sex{}, lieun{}, foncp{}, foncm{}, adres1{};
    std::optional<CivilDateTime> daten{};
    std::optional<int> fre_g{}, fre_f{};
    bool hasOrient = true;
    std::string rag{}, ragp{}, ragm{};               // the orient row's streams
    std::array<std::optional<double>, 12> bacbef{};  // BACBEF1..12
    std::array<std::optional<double>, 14> m{};       // M1..14
  };
  // A TOTE row, and its ORIENT row (same ID) when hasOrient. Empty strings are
  // stored as NULL; texts as windows-1256 bytes.
  void AddStudent(const Student& s);

  // A TMPNPR row (IDETU = studentId, IDMAT = idmat, MOYA NULL).
  void AddTrimester(int studentId, int idmat, std::optional<double> moy1, std::optional<double> moy2,
                    std::optional<double> moy3);

 private:
  std::string path_;
  std::unique_ptr<FirebirdSession> session_;
};

}  // namespace eleve
