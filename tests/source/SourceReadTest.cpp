// Column reads of the source datasets on a real database: text, number and
// integer reads of every column type the pedagogy database holds.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/DataError.h"
#include "SourceTestData.h"
#include "TempDir.h"

namespace eleve {

namespace {

// One column of the test table READS with its declared type, the literal
// stored in it and what each read must give.
struct ReadCase {
  // Labels the row's assertions through SCOPED_TRACE, so a failure inside the shared loop says
  // which case broke.
  const char* what;
  const char* type;     // column type in the CREATE TABLE
  std::string literal;  // SQL literal inserted (bytes as given)
  // For this and the two members below, an unset optional means the read is not checked, while a
  // set one holding "" or 0 is. That difference lets the NULL rows demand an empty text and zero
  // numbers.
  std::optional<std::string> text;   // AsString
  std::optional<double> number;      // AsFloat
  std::optional<int32_t> integer;    // AsInteger
  // Compared for every row, so a row that leaves it out also asserts that its column is not NULL.
  bool isNull = false;
};

// Expected number texts are built with the regional settings in force when the test runs, not
// written as fixed literals that assume one decimal separator.
std::string General(double v) { return RegionalSettings::Current().FormatGeneral(v); }

// A row's index is its column name: entry 0 becomes C0, entry 1 becomes C1. The tests filter this
// one list by type, null mark and expected number, so a new row may also join
// MarkTextConvertsBackToTheSameNumber or DateTextHoldsTheWholeYear.
std::vector<ReadCase> Cases() {
  const RegionalSettings& rs = RegionalSettings::Current();
  // Arabic text as the legacy program stores it: windows-1256 bytes ("محمد").
  const std::string cp1256Mohamed = "'\xe3\xcd\xe3\xcf'";
  // The expected integers round to the nearest whole number with halves going away from zero: 12.5
  // gives 13 and -3.5 gives -4, while 12.35 gives 12 and 0.25 gives 0. Truncation would fail the
  // first two, and rounding halves to even would give 12 for 12.5.
  return {
      {"trailing blanks dropped, leading kept", "VARCHAR(20)", "'  abc   '", "  abc", {}, {}},
      {"fixed length pads read back trimmed", "CHAR(8)", "'ab'", "ab", {}, {}},
      {"blanks only read empty", "VARCHAR(10)", "'   '", "", {}, {}},
      {"NULL text reads empty", "VARCHAR(10)", "NULL", "", 0.0, 0, true},
      {"windows-1256 bytes in a NONE column", "VARCHAR(20)", cp1256Mohamed, "محمد", {}, {}},
      {"UTF-8 column", "VARCHAR(20) CHARACTER SET UTF8", "'\xd8\xb9\xd9\x84\xd9\x8a '", "علي", {}, {}},
      {"windows-1256 declared column", "VARCHAR(20) CHARACTER SET WIN1256", cp1256Mohamed, "محمد", {}, {}},
      {"digits in text read as integer", "VARCHAR(10)", "' 0042'", " 0042", {}, 42},
      {"integer", "INTEGER", "-7", "-7", -7.0, -7},
      {"small integer", "SMALLINT", "300", "300", 300.0, 300},
      {"NULL integer reads 0", "INTEGER", "NULL", "", 0.0, 0, true},
      {"double with a fraction", "DOUBLE PRECISION", "12.5", General(12.5), 12.5, 13},
      {"double of many digits", "DOUBLE PRECISION", "14.333333333333334", General(14.333333333333334),
       14.333333333333334, 14},
      {"whole double", "DOUBLE PRECISION", "16", "16", 16.0, 16},
      {"NULL mark reads 0", "DOUBLE PRECISION", "NULL", "", 0.0, 0, true},
      {"float", "FLOAT", "0.25", General(0.25), 0.25, 0},
      {"numeric kept as scaled integer", "NUMERIC(9,2)", "12.75", General(12.75), 12.75, 13},
      {"negative numeric", "NUMERIC(4,1)", "-3.5", General(-3.5), -3.5, -4},
      // A scaled value reads as the double nearest its decimal value, on every
      // system's C library: exactly 20, not one unit above it.
      {"numeric full mark", "NUMERIC(5,2)", "20.00", "20", 20.0, 20},
      {"numeric hundredths", "NUMERIC(5,2)", "12.35", General(12.35), 12.35, 12},
      {"numeric thousandths", "NUMERIC(9,3)", "0.007", General(0.007), 0.007, 0},
      {"numeric beyond nine digits (a double in dialect 1)", "NUMERIC(15,2)", "1234567.25", General(1234567.25),
       1234567.25, 1234567},
      {"date of birth: four-digit year", "DATE", "'2012-03-04'", rs.FormatDate({2012, 3, 4}), {}, {}},
      {"date with a time of day", "DATE", "'1999-12-31 13:45:10'",
       rs.FormatDateTime({1999, 12, 31, 13, 45, 10}), {}, {}},
      {"NULL date reads empty", "DATE", "NULL", "", 0.0, 0, true},
  };
}

// Member order matters here. fixture_ takes its path from dir_, so dir_ must be declared first,
// and destruction in reverse order ends db_ and fixture_ while the folder object still exists.
class SourceReadTest : public ::testing::Test {
 protected:
  // Builds one table with one row, holding one column per case. The three strings grow in step;
  // after case 0 they end in "C0 VARCHAR(20)", "K, C0" and "1, '  abc   '". Their closing brackets
  // are added only when the statements are run.
  void SetUp() override {
    cases_ = Cases();
    std::string create = "CREATE TABLE READS (K INTEGER";
    std::string insert = "INSERT INTO READS (K";
    std::string values = "VALUES (1";
    for (size_t i = 0; i < cases_.size(); ++i) {
      const std::string column = "C" + std::to_string(i);
      create += ", " + column + " " + cases_[i].type;
      insert += ", " + column;
      values += ", " + cases_[i].literal;
    }
    // The literals mix windows-1256 and UTF-8 bytes, so they must go through ExecBytes; Exec would
    // convert the whole statement as UTF-8. The call also commits, which Firebird needs before the
    // next statement can use the new table.
    fixture_.ExecBytes(create + ")");
    fixture_.ExecBytes(insert + ") " + values + ")");
    // The reading connection opens last, once the table and its row are committed.
    db_.SetDBName(fixture_.Path());
    db_.Open();
  }

  TempDir dir_;
  SourceFixture fixture_{dir_.File("data.ib")};
  SourceDatabase db_;
  std::vector<ReadCase> cases_;
};

// Walks the columns of the single row and applies up to three typed reads to the same field, so
// one read must not disturb the next.
TEST_F(SourceReadTest, EachColumnTypeReadsAsTextNumberAndInteger) {
  SourceDataset reads(db_, "READS", "SELECT * FROM READS");
  reads.Open();
  // Fatal on purpose: without a current row, each check in the loop would fail and hide the real
  // cause.
  ASSERT_FALSE(reads.Eof());
  for (size_t i = 0; i < cases_.size(); ++i) {
    const ReadCase& c = cases_[i];
    SCOPED_TRACE(c.what);
    // The column was created as "C0", "C1" and so on; asking with a small c makes each case depend
    // on matching names without regard to letter case.
    SourceField field = reads.FieldByName("c" + std::to_string(i));
    EXPECT_EQ(field.IsNull(), c.isNull);
    if (c.text) {
      EXPECT_EQ(field.AsString(), *c.text);
    }
    if (c.number) {
      EXPECT_EQ(field.AsFloat(), *c.number);  // the very double, not a neighbour
    }
    if (c.integer) {
      EXPECT_EQ(field.AsInteger(), *c.integer);
    }
  }
}

// Guards the path on which a mark is turned into text and parsed again: the text from AsString
// must be readable by ParseDecimal under the same regional settings.
TEST_F(SourceReadTest, MarkTextConvertsBackToTheSameNumber) {
  SourceDataset reads(db_, "READS", "SELECT * FROM READS");
  reads.Open();
  for (size_t i = 0; i < cases_.size(); ++i) {
    // NULL columns read as "", which holds no number to parse. Searching for "CHAR" matches both
    // CHAR and VARCHAR, so a text column stays out even if a row gives it an expected number.
    if (!cases_[i].number || cases_[i].isNull || std::string(cases_[i].type).find("CHAR") != std::string::npos) {
      continue;
    }
    SCOPED_TRACE(cases_[i].what);
    SourceField field = reads.FieldByName("C" + std::to_string(i));
    auto back = RegionalSettings::Current().ParseDecimal(field.AsString());
    ASSERT_TRUE(back.has_value());
    // The tolerance is relative because the text may carry fewer digits than the double. For
    // 14.333333333333334 it is about 1.4e-13, so a text cut to 14.3333333333333, off by about
    // 3.4e-14, still passes. A value of zero would have to match exactly.
    EXPECT_NEAR(*back, field.AsFloat(), std::abs(field.AsFloat()) * 1e-14);
  }
}

// Date-only rows are picked by literal length: '2012-03-04' with its quotes is exactly 12
// characters, the one with a time of day is 21. The expected date is fixed below, so another
// date-only row in Cases() would need its own expected value here.
TEST_F(SourceReadTest, DateTextHoldsTheWholeYear) {
  SourceDataset reads(db_, "READS", "SELECT * FROM READS");
  reads.Open();
  for (size_t i = 0; i < cases_.size(); ++i) {
    // Date-only values: the text is the short date alone and parses back.
    if (std::string(cases_[i].type) != "DATE" || cases_[i].isNull || cases_[i].literal.size() > 12) continue;
    const std::string text = reads.FieldByName("C" + std::to_string(i)).AsString();
    auto parsed = RegionalSettings::Current().ParseDate(text);
    ASSERT_TRUE(parsed.has_value()) << text;
    EXPECT_EQ(*parsed, (CivilDateTime{2012, 3, 4})) << text;
  }
}

TEST_F(SourceReadTest, ColumnNamesMatchInAnyLetterCase) {
  SourceFixture::Student s = KeysOnly(1, 1, 10);
  // Passed as UTF-8, stored by the fixture as windows-1256 bytes and expected back as UTF-8, so
  // this also checks the conversion in both directions.
  s.sex = "ذكر";
  s.prenom_fr = "Karim";
  fixture_.AddClass(1, 10, "A", {});
  fixture_.AddStudent(s);
  fixture_.AddTrimester(1, 3, 11.5, std::nullopt, std::nullopt);
  // Opens its own connection to the file, apart from db_, after the rows above have been
  // committed.
  PedagogySource source(fixture_.Path());
  source.OpenLikeTheStartRequest();
  EXPECT_EQ(source.TOTE.FieldByName("Sex").AsString(), "ذكر");
  EXPECT_EQ(source.TOTE.FieldByName("Prenom_fr").AsString(), "Karim");
  EXPECT_DOUBLE_EQ(source.TOTN.FieldByName("Moy1").AsFloat(), 11.5);
  // The second average was given as nullopt and stored as NULL, which a number read turns into 0.
  EXPECT_DOUBLE_EQ(source.TOTN.FieldByName("moy2").AsFloat(), 0.0);
  EXPECT_EQ(source.TOTN.FieldByName("IdMat").AsInteger(), 3);
}

// Only a class is added, so the level, student and trimester tables are empty. The lookup must
// still fail on the column name itself, not on the lack of a row.
TEST_F(SourceReadTest, AnUnknownColumnNamesTheDatasetAndTheColumn) {
  fixture_.AddClass(1, 10, "A", {});
  PedagogySource source(fixture_.Path());
  source.OpenLikeTheStartRequest();
  // MA17 and BACBEFM13 lie one past the last numbered columns, MA16 and BACBEFM12. The expected
  // texts keep the name as the caller wrote it, including its letter case and an empty name.
  struct { SourceDataset* dataset; const char* column; const char* text; } cases[] = {
      {&source.TOTE, "NoSuch", "TOTE: Field 'NoSuch' not found"},
      {&source.TotC, "MA17", "TotC: Field 'MA17' not found"},
      {&source.TOTB, "BACBEFM13", "TOTB: Field 'BACBEFM13' not found"},
      {&source.TOTN, "", "TOTN: Field '' not found"},
  };
  for (const auto& c : cases) {
    try {
      c.dataset->FieldByName(c.column);
      // Reached only when the lookup did not throw. It records the failure and lets the remaining
      // cases run.
      ADD_FAILURE() << "no failure for " << c.column;
    } catch (const DataError& e) {
      EXPECT_STREQ(e.what(), c.text);
    }
  }
}

// The inner block ends the first source before any level is written; the second source then opens
// on a file that holds two. At the end of an empty dataset a known column reads as "" and does not
// throw.
TEST_F(SourceReadTest, TheLevelRowIsTheFirstOneAndAMissingOneReadsEmpty) {
  {
    PedagogySource source(fixture_.Path());
    source.OpenLikeTheStartRequest();
    EXPECT_TRUE(source.TOTB.Eof());
    EXPECT_EQ(source.TOTB.FieldByName("BACBEFM1").AsString(), "");
  }
  // This level takes the default INDB of 53 and the next one 54, so reading 53 at the end proves
  // which row is current. The blanks around the first subject check that the leading one is kept
  // and the trailing ones dropped.
  fixture_.AddLevel({" الرياضيات  ", "اللغة العربية"});
  fixture_.AddLevel({"أخرى"}, 54);
  PedagogySource source(fixture_.Path());
  source.OpenLikeTheStartRequest();
  EXPECT_EQ(source.TOTB.FieldByName("BACBEFM1").AsString(), " الرياضيات");
  EXPECT_EQ(source.TOTB.FieldByName("bacbefm2").AsString(), "اللغة العربية");
  EXPECT_EQ(source.TOTB.FieldByName("BACBEFM3").AsString(), "");
  EXPECT_EQ(source.TOTB.FieldByName("INDB").AsInteger(), 53);
}

// RAG, M and BACBEF values are written to the ORIENT table but read here through the TOTE dataset,
// so the test also covers the link between a student and its orientation row.
TEST_F(SourceReadTest, StreamCodesKeepTheirLeadingZero) {
  SourceFixture::Student s = KeysOnly(1, 1, 10);
  s.rag = "04";
  s.ragp = "12";
  s.ragm = "";
  // The arrays count from 0 and the columns from 1: m[0] lands in M1 and bacbef[11] in BACBEF12.
  s.m[0] = 15.25;
  s.bacbef[11] = 9.5;
  s.daten = CivilDateTime{2012, 1, 31};
  fixture_.AddClass(1, 10, "A", {});
  fixture_.AddStudent(s);
  PedagogySource source(fixture_.Path());
  source.OpenLikeTheStartRequest();
  EXPECT_EQ(source.TOTE.FieldByName("RAG").AsString(), "04");
  EXPECT_EQ(source.TOTE.FieldByName("RAGP").AsString(), "12");
  EXPECT_EQ(source.TOTE.FieldByName("RAGM").AsString(), "");
  EXPECT_DOUBLE_EQ(source.TOTE.FieldByName("M1").AsFloat(), 15.25);
  EXPECT_DOUBLE_EQ(source.TOTE.FieldByName("M2").AsFloat(), 0.0);
  EXPECT_DOUBLE_EQ(source.TOTE.FieldByName("BACBEF12").AsFloat(), 9.5);
  EXPECT_EQ(source.TOTE.FieldByName("DATEN").AsString(), RegionalSettings::Current().FormatDate({2012, 1, 31}));
  // An unset whole number is NULL, and its text is empty, not "0".
  EXPECT_EQ(source.TOTE.FieldByName("FRE_G").AsString(), "");
}

}  // namespace

namespace {

// A read that has no meaningful result must throw DataError, not return 0, and the message must
// contain the text given in inText. The dataset stays usable afterwards: the last two checks read
// the same row again.
TEST_F(SourceReadTest, ReadsThatCannotConvertFailWithTheValue) {
  fixture_.ExecBytes("CREATE TABLE ODD (T VARCHAR(10), D DATE, BIG NUMERIC(18,0))");
  fixture_.ExecBytes("INSERT INTO ODD VALUES ('  abc', '2012-03-04', 5000000000)");
  SourceDataset odd(db_, "ODD", "SELECT T, D, BIG FROM ODD");
  odd.Open();
  // The reads are wrapped in lambdas so that they run inside the try block of the loop. 5000000000
  // exceeds 2147483647, the largest 32-bit integer, yet a double holds it exactly.
  struct { const char* what; std::function<void()> read; const char* inText; } cases[] = {
      {"text as integer", [&] { odd.FieldByName("T").AsInteger(); }, "abc"},
      {"text as number", [&] { odd.FieldByName("T").AsFloat(); }, "abc"},
      {"date as integer", [&] { odd.FieldByName("D").AsInteger(); }, "D"},
      {"beyond 32 bits as integer", [&] { odd.FieldByName("BIG").AsInteger(); }, "5000000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.read();
      ADD_FAILURE() << "no failure";
    } catch (const DataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.inText), std::string::npos) << e.what();
    }
  }
  // What does convert: the big number as a float, the date as text.
  EXPECT_DOUBLE_EQ(odd.FieldByName("BIG").AsFloat(), 5e9);
  EXPECT_EQ(odd.FieldByName("D").AsString(), RegionalSettings::Current().FormatDate({2012, 3, 4}));
}

}  // namespace

namespace {

// A column named once reads what FieldByName reads, row after row, and finds
// its place again in a statement prepared anew on another database that
// holds its columns in another order.
TEST(SourceColumnRead, AColumnNamedOnceFollowsItsStatementToAnotherDatabase) {
  TempDir dir;
  SourceFixture first(dir.File("first.ib"));
  first.ExecBytes("CREATE TABLE T (A INTEGER, B VARCHAR(10))");
  first.ExecBytes("INSERT INTO T VALUES (1, 'one')");
  first.ExecBytes("INSERT INTO T VALUES (2, 'two')");
  SourceFixture second(dir.File("second.ib"));
  // Column A moves from first to last place and B from second to first. A position remembered from
  // the first database would make A read the text 'three'.
  second.ExecBytes("CREATE TABLE T (B VARCHAR(10), C DOUBLE PRECISION, A INTEGER)");
  second.ExecBytes("INSERT INTO T VALUES ('three', 0.5, 3)");

  SourceDatabase db;
  SourceDataset rows(db, "T", "SELECT * FROM T ORDER BY A");
  // Both columns are named before the database has a path or a connection, so naming one cannot
  // depend on a prepared statement.
  const SourceColumn a = rows.Column("a");
  const SourceColumn b = rows.Column("B");
  // Reopens the dataset on each call and reads through the same two column objects, checking A
  // against a fresh FieldByName lookup in every row. ORDER BY A in the statement fixes the order
  // that the compared lists rely on.
  const auto readAll = [&] {
    std::vector<std::string> read;
    rows.Open();
    for (; !rows.Eof(); rows.Next()) {
      EXPECT_EQ(a.Field().AsInteger(), rows.FieldByName("A").AsInteger());
      read.push_back(std::to_string(a.Field().AsInteger()) + ":" + b.Field().AsString());
    }
    return read;
  };
  db.SetDBName(first.Path());
  db.Open();
  EXPECT_EQ(readAll(), (std::vector<std::string>{"1:one", "2:two"}));
  // The database is closed before its path changes; the next readAll then opens the same dataset
  // on the second file.
  db.Close();
  db.SetDBName(second.Path());
  db.Open();
  EXPECT_EQ(readAll(), (std::vector<std::string>{"3:three"}));
}

TEST(SourceColumnRead, AnUnknownColumnNamedOnceFailsAsFieldByNameDoes) {
  TempDir dir;
  SourceFixture fixture(dir.File("data.ib"));
  fixture.AddClass(1, 10, "A", {});
  PedagogySource source(fixture.Path());
  // Naming an unknown column does not throw. The error comes from Field(), and its exact text is
  // compared only once the datasets are open.
  const SourceColumn unknown = source.TotC.Column("MA17");
  // Before the statement is prepared, and after.
  EXPECT_THROW(unknown.Field(), DataError);
  source.OpenLikeTheStartRequest();
  try {
    unknown.Field();
    ADD_FAILURE() << "no failure";
  } catch (const DataError& e) {
    EXPECT_STREQ(e.what(), "TotC: Field 'MA17' not found");
  }
}

}  // namespace

}  // namespace eleve
