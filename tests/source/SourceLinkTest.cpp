// The master-detail link and the walk the transfer makes over a real database.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "common/DataError.h"
#include "SourceTestData.h"
#include "TempDir.h"

namespace eleve {

namespace {

class SourceLinkTest : public ::testing::Test {
 protected:
  TempDir dir;
  SourceFixture fixture{dir.File("data.ib")};
};

// Walks every class and, per class, every student with its trimester rows,
// exactly as the run does; returns class name -> [student id -> [IDMAT...]].
using Walk = std::vector<std::pair<std::string, std::vector<std::pair<int, std::vector<int>>>>>;

Walk WalkLikeTheRun(PedagogySource& source) {
  Walk walk;
  source.TotC.Open();
  source.TotC.First();
  while (!source.TotC.Eof()) {
    walk.emplace_back(source.TotC.FieldByName("CAPC").AsString(), std::vector<std::pair<int, std::vector<int>>>{});
    source.TOTE.Open();
    while (!source.TOTE.Eof()) {
      std::vector<int> subjects;
      source.TOTN.Open();
      source.TOTN.First();
      while (!source.TOTN.Eof()) {
        subjects.push_back(source.TOTN.FieldByName("IDMAT").AsInteger());
        source.TOTN.Next();
      }
      walk.back().second.emplace_back(source.TOTE.FieldByName("ID").AsInteger(), subjects);
      source.TOTE.Next();
    }
    source.TOTE.Close();
    source.TotC.Next();
  }
  return walk;
}

TEST_F(SourceLinkTest, StudentsFollowTheirClassAndTrimesterRowsTheirStudent) {
  fixture.AddClass(1, 10, "A", {});
  fixture.AddClass(2, 20, "B", {});
  fixture.AddClass(3, 30, "Empty", {});
  // Students inserted out of order: TOTE orders by INDC, then INDE.
  fixture.AddStudent(KeysOnly(102, 2, 10));
  fixture.AddStudent(KeysOnly(101, 1, 10));
  fixture.AddStudent(KeysOnly(201, 1, 20));
  fixture.AddStudent(KeysOnly(202, 2, 20));
  // Trimester rows: 101 has subjects 1 and 2, 201 has 3, the others none.
  fixture.AddTrimester(101, 1, 10, 11, 12);
  fixture.AddTrimester(101, 2, 13, 14, 15);
  fixture.AddTrimester(201, 3, 9, 9, 9);

  PedagogySource source(fixture.Path());
  source.OpenLikeTheStartRequest();
  Walk walk = WalkLikeTheRun(source);

  Walk expected = {{"A", {{101, {1, 2}}, {102, {}}}}, {"B", {{201, {3}}, {202, {}}}}, {"Empty", {}}};
  // TotC has no order: compare per class name.
  std::map<std::string, std::vector<std::pair<int, std::vector<int>>>> got(walk.begin(), walk.end());
  std::map<std::string, std::vector<std::pair<int, std::vector<int>>>> want(expected.begin(), expected.end());
  for (auto& [name, students] : got) {
    for (auto& [id, subjects] : students) std::sort(subjects.begin(), subjects.end());
  }
  EXPECT_EQ(got, want);
  EXPECT_EQ(walk.size(), 3u);
  // After the run TotC is at its end, TOTE and TOTN closed (TOTN with TOTE).
  EXPECT_TRUE(source.TotC.Eof());
  EXPECT_FALSE(source.TOTE.Active());
  EXPECT_FALSE(source.TOTN.Active());
}

TEST_F(SourceLinkTest, MovingTheMasterRerunsAnOpenDetail) {
  fixture.AddClass(1, 10, "A", {});
  fixture.AddStudent(KeysOnly(1, 1, 10));
  fixture.AddStudent(KeysOnly(2, 2, 10));
  fixture.AddTrimester(1, 5, 1, 1, 1);
  fixture.AddTrimester(2, 6, 1, 1, 1);
  fixture.AddTrimester(2, 7, 1, 1, 1);
  PedagogySource source(fixture.Path());
  source.OpenLikeTheStartRequest();

  ASSERT_EQ(source.TOTE.FieldByName("id").AsInteger(), 1);
  ASSERT_TRUE(source.TOTN.Active());
  EXPECT_EQ(source.TOTN.FieldByName("idmat").AsInteger(), 5);
  source.TOTN.Next();
  EXPECT_TRUE(source.TOTN.Eof());

  source.TOTE.Next();  // the open detail runs again for student 2
  EXPECT_TRUE(source.TOTN.Active());
  EXPECT_FALSE(source.TOTN.Eof());
  EXPECT_EQ(source.TOTN.FieldByName("IDETU").AsInteger(), 2);

  // The Next that reaches the end keeps the last student: TOTN keeps its row.
  source.TOTN.Next();
  const int current = source.TOTN.FieldByName("IDMAT").AsInteger();
  source.TOTE.Next();
  EXPECT_TRUE(source.TOTE.Eof());
  EXPECT_EQ(source.TOTE.FieldByName("ID").AsInteger(), 2);
  EXPECT_EQ(source.TOTN.FieldByName("IDMAT").AsInteger(), current);

  // First goes back to student 1: TOTN follows.
  source.TOTE.First();
  EXPECT_FALSE(source.TOTE.Eof());
  EXPECT_EQ(source.TOTE.FieldByName("ID").AsInteger(), 1);
  EXPECT_EQ(source.TOTN.FieldByName("IDMAT").AsInteger(), 5);
}

TEST_F(SourceLinkTest, ADetailClosesWithItsMasterAndAClosedDetailStaysClosed) {
  fixture.AddClass(1, 10, "A", {});
  fixture.AddClass(2, 20, "B", {});
  fixture.AddStudent(KeysOnly(1, 1, 10));
  fixture.AddStudent(KeysOnly(2, 1, 20));
  PedagogySource source(fixture.Path());
  source.OpenLikeTheStartRequest();

  source.TotC.Close();
  EXPECT_FALSE(source.TOTE.Active());
  EXPECT_FALSE(source.TOTN.Active());
  source.TotC.Open();
  EXPECT_FALSE(source.TOTE.Active());

  source.TOTE.Open();
  source.TOTE.Close();
  source.TotC.Next();  // a closed detail does not follow
  EXPECT_FALSE(source.TOTE.Active());
  source.TOTE.Open();  // opening binds the current class
  EXPECT_EQ(source.TOTE.FieldByName("INDC").AsInteger(), source.TotC.FieldByName("INDC").AsInteger());
}

TEST_F(SourceLinkTest, ANullLinkValueMatchesNoRow) {
  // A class row without INDC, and a student without INDC: NULL equals nothing.
  fixture.Exec("INSERT INTO TOTC (ID, INDB, CAPC) VALUES (1, 53, 'X')");
  fixture.Exec("INSERT INTO TOTE (ID, INDE, INDB, MAGIC) VALUES (1, 1, 53, 'o')");
  fixture.Exec("INSERT INTO ORIENT (ID) VALUES (1)");
  PedagogySource source(fixture.Path());
  source.OpenLikeTheStartRequest();
  EXPECT_FALSE(source.TotC.Eof());
  EXPECT_TRUE(source.TotC.FieldByName("INDC").IsNull());
  EXPECT_TRUE(source.TOTE.Active());
  EXPECT_TRUE(source.TOTE.Eof());
  EXPECT_TRUE(source.TOTN.Eof());
}

TEST_F(SourceLinkTest, ALevelWithoutClassesLeavesEveryDatasetEmpty) {
  fixture.AddClass(1, 10, "Other level", {}, 54);
  fixture.AddStudent(KeysOnly(1, 1, 10));
  fixture.AddTrimester(1, 1, 1, 1, 1);
  PedagogySource source(fixture.Path());
  source.OpenLikeTheStartRequest();
  EXPECT_TRUE(source.TotC.Eof());
  EXPECT_TRUE(source.TOTE.Eof());
  EXPECT_TRUE(source.TOTN.Eof());
  EXPECT_EQ(source.TOTE.FieldByName("NOM").AsString(), "");
  EXPECT_EQ(source.TOTN.FieldByName("IDMAT").AsInteger(), 0);
}

TEST_F(SourceLinkTest, FirstAfterRowsHavePassedReadsFromTheFirstRowAgain) {
  fixture.AddClass(1, 10, "A", {});
  for (int i = 1; i <= 5; ++i) fixture.AddStudent(KeysOnly(i, i, 10));
  PedagogySource source(fixture.Path());
  source.OpenLikeTheStartRequest();
  std::vector<int> firstPass, secondPass;
  for (auto* pass : {&firstPass, &secondPass}) {
    source.TOTE.First();
    while (!source.TOTE.Eof()) {
      pass->push_back(source.TOTE.FieldByName("INDE").AsInteger());
      source.TOTE.Next();
    }
  }
  EXPECT_EQ(firstPass, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(secondPass, firstPass);
}

TEST_F(SourceLinkTest, TheCountTakesStudentsOfMissingClassesAndEachOrientRow) {
  fixture.AddClass(1, 10, "A", {});
  fixture.AddStudent(KeysOnly(1, 1, 10));                 // listed and counted
  fixture.AddStudent(KeysOnly(2, 1, 99));                 // class 99 has no TOTC row: counted only
  fixture.AddStudent(KeysOnly(3, 2, 10));                 // two orient rows: listed and counted twice
  fixture.Exec("INSERT INTO ORIENT (ID, RAG) VALUES (3, '99')");
  SourceFixture::Student inactive = KeysOnly(4, 3, 10);   // magic is not "o": neither
  inactive.magic = "x";
  fixture.AddStudent(inactive);
  SourceFixture::Student noOrient = KeysOnly(5, 4, 10);   // no orient row: neither
  noOrient.hasOrient = false;
  fixture.AddStudent(noOrient);
  SourceFixture::Student otherLevel = KeysOnly(6, 5, 10); // another level: neither
  otherLevel.indb = 54;
  fixture.AddStudent(otherLevel);

  PedagogySource source(fixture.Path());
  source.OpenLikeTheStartRequest();
  source.fibQuery.ExecQuery();
  EXPECT_EQ(source.fibQuery.FieldByName("toteleve").AsInteger(), 4);
  source.fibQuery.Close();

  std::vector<int> listed;
  while (!source.TOTE.Eof()) {
    listed.push_back(source.TOTE.FieldByName("ID").AsInteger());
    source.TOTE.Next();
  }
  EXPECT_EQ(listed, (std::vector<int>{1, 3, 3}));
}

}  // namespace

namespace {

// A detail's parameter is sent with the type of the master's column it comes
// from, whatever type the detail's statement gives it: each master value
// finds the detail row that holds the same value and no other.
TEST(SourceLink, ADetailParameterKeepsTheTypeOfItsMasterColumn) {
  struct {
    const char* what;
    const char* masterType;
    const char* detailType;
    const char* value;  // SQL literal, in the master and in the matching detail row
    const char* other;  // in a detail row that must not match
  } cases[] = {
      {"scaled number against a double", "NUMERIC(9,2)", "DOUBLE PRECISION", "1.25", "125"},
      {"double against a scaled number", "DOUBLE PRECISION", "NUMERIC(9,2)", "2.5", "25"},
      {"integer of 64 bits against an integer", "NUMERIC(18,0)", "INTEGER", "7", "70"},
      {"small integer against an integer", "SMALLINT", "INTEGER", "300", "3"},
      {"short text against a longer column", "VARCHAR(4)", "VARCHAR(40)", "'x7'", "'x70'"},
      {"fixed text against varying text", "CHAR(6)", "VARCHAR(10)", "'ab'", "'abc'"},
      {"date against a date", "DATE", "DATE", "'2012-03-04'", "'2012-03-05'"},
  };
  TempDir dir;
  SourceFixture fixture(dir.File("data.ib"));
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string master = "M" + std::to_string(++n);
    const std::string detail = "D" + std::to_string(n);
    fixture.ExecBytes("CREATE TABLE " + master + " (ID INTEGER, K " + c.masterType + ")");
    fixture.ExecBytes("CREATE TABLE " + detail + " (K " + c.detailType + ", V VARCHAR(10))");
    fixture.ExecBytes("INSERT INTO " + master + " VALUES (1, " + c.value + ")");
    fixture.ExecBytes("INSERT INTO " + detail + " VALUES (" + c.value + ", 'same')");
    fixture.ExecBytes("INSERT INTO " + detail + " VALUES (" + c.other + ", 'other')");

    SourceDatabase db;
    db.SetDBName(fixture.Path());
    db.Open();
    SourceDataset masterRows(db, master, "SELECT ID, K FROM " + master);
    SourceDataset detailRows(db, detail, "SELECT V FROM " + detail + " WHERE K = :K", &masterRows);
    masterRows.Open();
    detailRows.Open();
    std::vector<std::string> found;
    for (; !detailRows.Eof(); detailRows.Next()) found.push_back(detailRows.FieldByName("V").AsString());
    EXPECT_EQ(found, std::vector<std::string>{"same"});
  }
}

}  // namespace

}  // namespace eleve
