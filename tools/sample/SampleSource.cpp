#include "SampleSource.h"

#include <filesystem>
#include <string>

#include "DataError.h"
#include "FirebirdSession.h"

namespace {

std::string ColumnList(const std::string& prefix, int first, int last, const std::string& type) {
  std::string out;
  for (int i = first; i <= last; ++i) out += ",\n  " + prefix + std::to_string(i) + " " + type;
  return out;
}

}  // namespace

const std::vector<std::string>& PedagogyTableStatements() {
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
    s.push_back("CREATE INDEX TOTE_INDC ON TOTE (INDC)");
    s.push_back("CREATE INDEX ORIENT_ID ON ORIENT (ID)");
    s.push_back("CREATE INDEX TMPNPR_IDETU ON TMPNPR (IDETU)");
    return s;
  }();
  return statements;
}
