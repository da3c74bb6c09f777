// Connecting, the transaction and closing, on real database files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/DataError.h"
#include "source/FirebirdClient.h"
#include "SourceTestData.h"
#include "TempDir.h"
#include "platform/Process.h"
#include "platform/FileSystem.h"

namespace eleve {

namespace {

// Opening `path` must fail with a DataError naming it and never the password.
void ExpectOpenFails(const std::string& path, const char* password) {
  // Runs on a connection of its own. ADD_FAILURE records the failure without throwing, so an open
  // that succeeds still reaches the Connected check, and an exception of another type leaves the
  // function and fails the test.
  SourceDatabase db;
  db.SetDBName(path);
  try {
    db.Open();
    ADD_FAILURE() << "no failure for " << path;
  } catch (const DataError& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find(path), std::string::npos) << text;
    EXPECT_EQ(text.find(password), std::string::npos) << text;
  }
  EXPECT_FALSE(db.Connected());
}

TEST(SourceConnection, FailuresToConnectAreDataErrors) {
  TempDir dir;
  const std::string notADatabase = dir.File("notes.ib");
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // file is opened as a database.
  std::ofstream(notADatabase) << "this is a text file, not a database\n";
  const char* password = "pw-never-shown-7391";
  // Set before the attempts, so that the login really carries this password and its absence from
  // the messages means something.
  platform::SetEnvironmentValue("ISC_PASSWORD", password);
  struct { const char* what; std::string path; } cases[] = {
      {"missing file", dir.File("missing.ib")},
      {"not a database", notADatabase},
      {"a folder", dir.Path()},
      // No server listens here: the remote provider is refused at once.
      {"server not running", "localhost/1:" + dir.File("x.ib")},
      {"server path on the default port", "localhost:" + dir.File("x.ib")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectOpenFails(c.path, password);
  }
  // The environment belongs to the whole process: a password left here would reach the tests that
  // run later.
  platform::SetEnvironmentValue("ISC_PASSWORD", std::nullopt);
}

TEST(SourceConnection, AMissingClientLibraryIsADataError) {
  try {
    FirebirdClient::Load({"libfbclient-not-installed.so.9"});
    ADD_FAILURE() << "loaded a library that does not exist";
  } catch (const DataError& e) {
    EXPECT_NE(std::string(e.what()).find("libfbclient-not-installed.so.9"), std::string::npos) << e.what();
  }
}

TEST(SourceConnection, AClientLoadedFromNoNameNamesEveryNameTried) {
  // Both names are missing, so loading goes through the whole list; the error must keep the first
  // name as well as the last.
  const std::vector<std::string> names = {"libfbclient-not-installed.so.9", "gds32-not-installed.dll"};
  try {
    FirebirdClient::Load(names);
    ADD_FAILURE() << "loaded a library that does not exist";
  } catch (const DataError& e) {
    for (const std::string& name : names) EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
  }
}

// A client without fb_interpret (InterBase's) formats a failure with
// isc_interprete: one line naming the file, the same as fb_interpret gives
// where the client has both.
TEST(SourceConnection, AFailureReadsTheSameWithoutFbInterpret) {
  TempDir dir;
  const std::string missing = dir.File("missing.ib");
  auto client = FirebirdClient::Load();
  FirebirdStatus status(*client);
  isc_db_handle handle{};
  // The call is made directly, without SourceDatabase, to get a raw failed status. A length of 0
  // tells the client that the path ends at its zero byte, and no login block is passed.
  client->Api().attachDatabase(status.get(), 0, missing.c_str(), &handle, 0, nullptr);
  ASSERT_TRUE(status.Failed());
  // A copy of the function table: clearing the pointer here leaves the client's own table whole
  // for the comparison at the end.
  FirebirdApi withoutFbInterpret = client->Api();
  withoutFbInterpret.interpret = nullptr;
  const std::string text = FirebirdStatusText(withoutFbInterpret, status.get());
  // The client names the file as it reached it (the test client under wine
  // names the Linux path of a Windows one): its name is in the text.
  EXPECT_NE(text.find("missing.ib"), std::string::npos) << text;
  EXPECT_EQ(text.find('\n'), std::string::npos) << text;
  if (client->Api().interpret != nullptr) EXPECT_EQ(text, FirebirdStatusText(client->Api(), status.get()));
}

TEST(SourceConnection, TheLoginBlockHoldsExactlyUserAndPassword) {
  // Each value follows its length, so the first block has 1 + 2 + 6 + 2 = 11 bytes and the second
  // 1 + 2 + 4 + 2 + 6 = 15. The sizes are given explicitly because the first block ends in a zero
  // byte, where a plain literal would be cut. An unset or empty user becomes SYSDBA; an unset
  // password is sent with length 0.
  struct { const char* user; const char* password; std::string block; } cases[] = {
      {nullptr, nullptr, std::string("\x01\x1c\x06SYSDBA\x1d\x00", 11)},
      {"PROF", "s3cret", std::string("\x01\x1c\x04PROF\x1d\x06s3cret", 15)},
      {"", "x", std::string("\x01\x1c\x06SYSDBA\x1d\x01x", 12)},
  };
  for (const auto& c : cases) {
    // A null pointer removes the variable, which is a different case from setting it to an empty
    // text.
    platform::SetEnvironmentValue("ISC_USER", c.user ? std::optional<std::string>(c.user) : std::nullopt);
    platform::SetEnvironmentValue("ISC_PASSWORD", c.password ? std::optional<std::string>(c.password) : std::nullopt);
    EXPECT_EQ(FirebirdLoginBlock(), c.block);
  }
  platform::SetEnvironmentValue("ISC_USER", std::nullopt);
  platform::SetEnvironmentValue("ISC_PASSWORD", std::nullopt);
}

class SourceSessionTest : public ::testing::Test {
 protected:
  TempDir dir;
  // Declared after dir, whose folder holds its file: it is built second and destroyed first.
  SourceFixture fixture{dir.File("data.ib")};
};

TEST_F(SourceSessionTest, OpeningADatasetStartsTheTransactionAndStartTransactionKeepsIt) {
  PedagogySource source(fixture.Path());
  source.db.Open();
  source.db.Open();  // no effect when connected
  // Connecting alone starts no transaction; the first dataset to open does.
  EXPECT_FALSE(source.db.InTransaction());
  source.TOTB.Open();
  EXPECT_TRUE(source.db.InTransaction());
  EXPECT_NO_THROW(source.db.StartTransaction());
  EXPECT_TRUE(source.db.InTransaction());
}

TEST_F(SourceSessionTest, TheCountQueryNeedsTheTransaction) {
  PedagogySource source(fixture.Path());
  source.db.Open();
  // Unlike a dataset's Open, ExecQuery does not start a transaction by itself and refuses to run
  // without one.
  EXPECT_THROW(source.fibQuery.ExecQuery(), DataError);
  source.db.StartTransaction();
  source.fibQuery.ExecQuery();
  EXPECT_EQ(source.fibQuery.FieldByName("TOTELEVE").AsInteger(), 0);
}

TEST_F(SourceSessionTest, TheDatabasePathChangesOnlyWhileDisconnected) {
  PedagogySource source(fixture.Path());
  source.db.Open();
  // The refused call must also leave the old path in place, which the next line checks.
  EXPECT_THROW(source.db.SetDBName(dir.File("other.ib")), DataError);
  EXPECT_EQ(source.db.DBName(), fixture.Path());
  source.db.Close();
  source.db.Close();  // no effect when closed
  source.db.SetDBName(dir.File("other.ib"));
  EXPECT_EQ(source.db.DBName(), dir.File("other.ib"));
}

TEST_F(SourceSessionTest, ASecondOpenAfterCloseSeesRowsCommittedMeanwhile) {
  fixture.AddClass(1, 10, "A", {});
  fixture.AddStudent(KeysOnly(1, 1, 10));
  PedagogySource source(fixture.Path());
  source.OpenLikeTheStartRequest();
  source.fibQuery.ExecQuery();
  EXPECT_EQ(source.fibQuery.FieldByName("toteleve").AsInteger(), 1);
  source.fibQuery.Close();

  fixture.AddStudent(KeysOnly(2, 2, 10));

  // Closing the connection also ends the transaction and closes all four datasets; none of them is
  // closed one by one here.
  source.db.Close();
  EXPECT_FALSE(source.db.Connected());
  EXPECT_FALSE(source.db.InTransaction());
  for (SourceDataset* d : {&source.TOTB, &source.TotC, &source.TOTE, &source.TOTN}) EXPECT_FALSE(d->Active());

  source.OpenLikeTheStartRequest();
  source.fibQuery.ExecQuery();
  EXPECT_EQ(source.fibQuery.FieldByName("toteleve").AsInteger(), 2);
  int listed = 0;
  // Both students are in class 10, the only class, so one pass over TOTE lists them all.
  for (; !source.TOTE.Eof(); source.TOTE.Next()) ++listed;
  EXPECT_EQ(listed, 2);
}

TEST_F(SourceSessionTest, AStatementOnAMissingTableFailsAtOpenWithItsName) {
  // Dropped before the source connects; the datasets above TOTN do not need this table and must
  // still open.
  fixture.ExecBytes("DROP TABLE TMPNPR");
  PedagogySource source(fixture.Path());
  source.db.Open();
  source.TOTB.Open();
  source.TotC.Open();
  source.TOTE.Open();
  try {
    source.TOTN.Open();
    ADD_FAILURE() << "TOTN opened without its table";
  } catch (const DataError& e) {
    // rfind with position 0 matches only at the start, so the message has to begin with the
    // dataset's name.
    EXPECT_EQ(std::string(e.what()).rfind("TOTN: ", 0), 0u) << e.what();
  }
  EXPECT_FALSE(source.TOTN.Active());
}

TEST_F(SourceSessionTest, DatasetsOutliveTheirConnectionSafely) {
  // Held by pointer so that the test can destroy the connection while the dataset still exists,
  // the reverse of the usual order.
  auto db = std::make_unique<SourceDatabase>();
  db->SetDBName(fixture.Path());
  SourceDataset totc(*db, "TotC", source_statements::kTotc);
  db->Open();
  totc.Open();
  db.reset();  // the connection goes first: the dataset is closed, not dangling
  EXPECT_FALSE(totc.Active());
  // Opening afterwards must give a DataError, not a use of the destroyed connection.
  EXPECT_THROW(totc.Open(), DataError);
}

}  // namespace

namespace {

TEST(SourceConnection, APathWithArabicLettersAndBlanksOpens) {
  TempDir dir;
  const std::string folder = dir.File("ملفات التلاميذ 2024");
  // The name is converted from UTF-8 explicitly, since a path built from a plain string may be
  // read in another encoding on Windows.
  std::filesystem::create_directories(platform::PathFromUtf8(folder));
  SourceFixture fixture(folder + "/بيانات.ib");
  fixture.AddClass(1, 10, "أ", {});
  fixture.AddStudent(KeysOnly(1, 1, 10));
  PedagogySource source(fixture.Path());
  source.OpenLikeTheStartRequest();
  EXPECT_EQ(source.TOTE.FieldByName("ID").AsInteger(), 1);
  // And a missing one is named whole in the failure.
  ExpectOpenFails(folder + "/مفقود.ib", "no password here");
}

}  // namespace

namespace {

// The transaction reads committed rows: a dataset opened again within the
// same transaction sees a row another connection committed meanwhile (a
// snapshot transaction would not).
TEST(SourceConnection, TheTransactionReadsRowsCommittedAfterItStarted) {
  TempDir dir;
  SourceFixture fixture(dir.File("data.ib"));
  fixture.AddClass(1, 10, "A", {});
  PedagogySource source(fixture.Path());
  source.OpenLikeTheStartRequest();
  // Class 10 has no student yet, but the open has already started the transaction, so the insert
  // below is committed after it.
  EXPECT_TRUE(source.TOTE.Eof());
  fixture.AddStudent(KeysOnly(1, 1, 10));
  // Only the dataset is closed and opened again; the connection stays open.
  source.TOTE.Close();
  source.TOTE.Open();
  EXPECT_TRUE(source.db.InTransaction());
  EXPECT_FALSE(source.TOTE.Eof());
}

}  // namespace

}  // namespace eleve
