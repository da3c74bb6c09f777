// The sample pedagogy database and the eleve-sample program, read back
// through the source datasets.

#include <gtest/gtest.h>


#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "SampleSource.h"
#include "SourceTestData.h"
#include "SubjectNames.h"
#include "ChildProcess.h"
#include "TempDir.h"

namespace eleve {

namespace {

// Tries the subject codes 1 to 26 in turn and stops at the first that accepts the name; a name
// accepted by none of them is not a subject.
bool NamesASubject(const std::string& name) {
  for (uint8_t k = 1; k <= 26; ++k) {
    if (MatchSubject(k, name)) return true;
  }
  return false;
}

TEST(SampleSource, ALevelReadsBackAsGenerated) {
  TempDir dir;
  // The second case does not divide evenly: 7 students in 3 classes must give sizes 3, 2 and 2.
  // The third has classes but no students, so the student loops never run and every count stays 0.
  struct { int students, classes, subjects; } cases[] = {{30, 4, 14}, {7, 3, 13}, {0, 2, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.students) + " students");
    const std::string path = dir.File("data.ib");  // each case replaces the file
    SampleSourceOptions options;
    options.students = c.students;
    options.classes = c.classes;
    options.subjectsPerClass = c.subjects;
    options.seed = 7;
    SampleSourceSummary summary = WriteSampleSource(path, options);
    EXPECT_EQ(summary.students, c.students);
    EXPECT_EQ(summary.classes, c.classes);
    // One row per student and subject, so the first case expects 30 * 14 = 420.
    EXPECT_EQ(summary.trimesterRows, c.students * c.subjects);

    PedagogySource source(path);
    source.OpenLikeTheStartRequest();
    source.fibQuery.ExecQuery();
    EXPECT_EQ(source.fibQuery.FieldByName("toteleve").AsInteger(), c.students);
    for (int i = 1; i <= 12; ++i) {
      EXPECT_TRUE(NamesASubject(source.TOTB.FieldByName("BACBEFM" + std::to_string(i)).AsString()));
    }
    // Filled while walking the classes; a class without students gets no entry, so the evenness
    // check at the end compares only classes that have some.
    std::map<int, int> perClass;
    std::set<int> ids;
    int trimesterRows = 0;
    for (source.TotC.First(); !source.TotC.Eof(); source.TotC.Next()) {
      for (int i = 1; i <= c.subjects; ++i) {
        EXPECT_TRUE(NamesASubject(source.TotC.FieldByName("MA" + std::to_string(i)).AsString()));
      }
      // The column after the last subject must be empty: MA15 when a class has 14 subjects. A
      // generator that wrote one subject too many would fail here.
      EXPECT_EQ(source.TotC.FieldByName("MA" + std::to_string(c.subjects + 1)).AsString(), "");
      // TOTE lists only the students of the class TotC stands on, so it is opened for each class
      // and closed before TotC moves.
      source.TOTE.Open();
      for (; !source.TOTE.Eof(); source.TOTE.Next()) {
        ++perClass[source.TotC.FieldByName("INDC").AsInteger()];
        ids.insert(source.TOTE.FieldByName("ID").AsInteger());
        const std::string sex = source.TOTE.FieldByName("SEX").AsString();
        EXPECT_TRUE(sex == "أ" || sex == "ذ") << sex;
        EXPECT_FALSE(source.TOTE.FieldByName("NOM").AsString().empty());
        const std::string born = source.TOTE.FieldByName("DATEN").AsString();
        EXPECT_TRUE(RegionalSettings::Current().ParseDate(born).has_value()) << born;
        // TOTN stays open from one student to the next and follows TOTE; First puts it on the
        // current student's first row.
        source.TOTN.Open();
        for (source.TOTN.First(); !source.TOTN.Eof(); source.TOTN.Next()) {
          ++trimesterRows;
          const int idmat = source.TOTN.FieldByName("IDMAT").AsInteger();
          EXPECT_TRUE(idmat >= 1 && idmat <= c.subjects) << idmat;
          const double moy = source.TOTN.FieldByName("MOY1").AsFloat();
          EXPECT_TRUE(moy >= 0 && moy <= 20) << moy;
        }
      }
      source.TOTE.Close();
    }
    // A set drops duplicates, so its size equals the number of students only if no id is used
    // twice, even across classes.
    EXPECT_EQ(static_cast<int>(ids.size()), c.students);
    EXPECT_EQ(trimesterRows, c.students * c.subjects);
    // Students are shared out evenly: class sizes differ by one at most.
    if (!perClass.empty()) {
      // Compares by class size; the default order of the pairs would compare class numbers first.
      auto [low, high] = std::minmax_element(perClass.begin(), perClass.end(),
                                             [](auto& a, auto& b) { return a.second < b.second; });
      EXPECT_LE(high->second - low->second, 1);
    }
  }
}

TEST(SampleSource, TheSameSeedMakesTheSameNames) {
  TempDir dir;
  // Both seeds write to the same path, so each call replaces the file of the call before; the
  // source is closed when the lambda returns. With a single class, one pass over TOTE covers all
  // ten students.
  auto firstNames = [&](uint32_t seed) {
    SampleSourceOptions options;
    options.students = 10;
    options.classes = 1;
    options.seed = seed;
    const std::string path = dir.File("seed.ib");
    WriteSampleSource(path, options);
    PedagogySource source(path);
    source.OpenLikeTheStartRequest();
    std::string names;
    for (; !source.TOTE.Eof(); source.TOTE.Next()) names += source.TOTE.FieldByName("PRENOM_FR").AsString() + ",";
    return names;
  };
  const std::string a = firstNames(3);
  EXPECT_EQ(firstNames(3), a);
  EXPECT_NE(firstNames(4), a);
}

// Runs the program with arguments (separated by blanks); returns its exit
// code and everything it wrote.
std::pair<int, std::string> RunSample(const std::string& arguments) {
  // Splitting on blanks means that no argument can hold a blank itself, and that an empty string
  // runs the program with no arguments at all.
  std::vector<std::string> words;
  std::istringstream split(arguments);
  for (std::string word; split >> word;) words.push_back(word);
  const ChildResult result = RunChild(ELEVE_SAMPLE_PROGRAM, words, {});
  return {result.exitCode, result.out + result.err};
}

TEST(SampleProgram, ArgumentsAreCheckedAndUsageShown) {
  // Help ends with 0 and every rejected command line with 2; the text looked for names the
  // argument at fault.
  struct { const char* arguments; int status; const char* inOutput; } cases[] = {
      {"--help", 0, "Usage: eleve-sample --out DIR"},
      {"", 2, "--out DIR is required"},
      {"--out", 2, "--out needs a value"},
      {"--out /tmp/x --students -1", 2, "--students"},
      {"--out /tmp/x --classes 0", 2, "--classes"},
      {"--out /tmp/x --seed abc", 2, "--seed"},
      {"--out /tmp/x --colour blue", 2, "unknown argument --colour"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    auto [status, output] = RunSample(c.arguments);
    EXPECT_EQ(status, c.status) << output;
    EXPECT_NE(output.find(c.inOutput), std::string::npos) << output;
  }
}

TEST(SampleProgram, MakesTheDatabaseInTheFolderAndReplacesIt) {
  TempDir dir;
  const std::string out = dir.File("demo");
  // The second run finds the folder and database of the first. It must leave 5 students, where
  // adding to the old file would give 17.
  for (int students : {12, 5}) {
    auto [status, output] = RunSample("--out " + out + " --students " + std::to_string(students) + " --classes 2");
    ASSERT_EQ(status, 0) << output;
    // Lives for one pass of the loop only, so the database is closed again before the next run
    // replaces it.
    PedagogySource source(out + "/data.ib");
    source.OpenLikeTheStartRequest();
    source.fibQuery.ExecQuery();
    EXPECT_EQ(source.fibQuery.FieldByName("toteleve").AsInteger(), students);
  }
  EXPECT_TRUE(std::filesystem::exists(out + "/ELEVE.DB"));
}

}  // namespace

}  // namespace eleve
