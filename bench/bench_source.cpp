// Reads a level of students through the source datasets the way the transfer
// does and prints the rows read per second.
//
//   bench_source [students] [classes]     (default 10000 students, 40 classes)
//
// The database (14 trimester rows per student) is made in a temporary folder
// first; only the reading is timed.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "SampleSource.h"
#include "source/SourceDatabase.h"
#include "SourceDatasets.h"

namespace eleve {

namespace {

// Text columns read once for every student row. Only the lengths of the values are summed, so the
// order of the names does not matter.
const char* const kIdentity[] = {"NOM", "PRENOM", "NOM_FR", "PRENOM_FR", "SEX", "DATEN", "LIEUN", "FRE_G",
                                 "FRE_F", "FONCP", "FONCM", "ADRES1", "RAG", "RAGP", "RAGM"};

}  // namespace

// Makes the sample database, then walks it as nested loops: classes, the students of each class,
// the trimester rows of each student. Returns 2 for bad arguments, 1 when the folder or a database
// step fails, 0 otherwise.
int Main(int argc, char** argv) {
  const int students = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int classes = argc > 2 ? std::atoi(argv[2]) : 40;
  // atoi gives 0 for text that is not a number, so "abc" ends here as well as 0 or a negative
  // count.
  if (students < 1 || classes < 1) {
    std::fprintf(stderr, "usage: bench_source [students >= 1] [classes >= 1]\n");
    return 2;
  }
  // mkdtemp overwrites the six X's in place, so the path of the database can be built only after
  // it has succeeded.
  std::string folder = (std::filesystem::temp_directory_path() / "eleve-bench-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return 1;
  const std::string path = folder + "/data.ib";

  try {
    SampleSourceOptions options;
    options.students = students;
    options.classes = classes;
    options.subjectsPerClass = 14;
    const auto madeStart = std::chrono::steady_clock::now();
    const SampleSourceSummary made = WriteSampleSource(path, options);
    const double madeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - madeStart).count();
    std::printf("made %d students, %d trimester rows in %.2f s\n", made.students, made.trimesterRows, madeSeconds);

    // The clock starts before the datasets are opened, so opening them and the count query are
    // part of the reported time.
    const auto start = std::chrono::steady_clock::now();
    SourceDatasets source;
    auto& [db, TOTB, TotC, TOTE, TOTN, fibQuery] = source;
    db.SetDBName(path);
    source.OpenDatasets();
    db.StartTransaction();
    fibQuery.ExecQuery();
    const int counted = fibQuery.FieldByName("toteleve").AsInteger();
    fibQuery.Close();

    long long studentRows = 0, trimesterRows = 0, classRows = 0;
    size_t checksum = 0;  // keeps the reads from being optimised away
    TotC.First();
    while (!TotC.Eof()) {
      ++classRows;
      checksum += TotC.FieldByName("CAPC").AsString().size();
      // Opened again for each class and closed before TotC moves on, so that each pass reads the
      // students of the current class.
      TOTE.Open();
      while (!TOTE.Eof()) {
        ++studentRows;
        for (const char* column : kIdentity) checksum += TOTE.FieldByName(column).AsString().size();
        // The cast drops the fraction (12.75 adds 12); the sum only has to depend on every read.
        for (int i = 1; i <= 14; ++i) checksum += static_cast<size_t>(TOTE.FieldByName("M" + std::to_string(i)).AsFloat());
        for (int i = 1; i <= 12; ++i) {
          // TOTB is not moved in these loops: the same row's subjects are fetched again for each
          // student.
          checksum += TOTB.FieldByName("BACBEFM" + std::to_string(i)).AsString().size();
          checksum += static_cast<size_t>(TOTE.FieldByName("BACBEF" + std::to_string(i)).AsFloat());
        }
        TOTN.Open();
        TOTN.First();
        while (!TOTN.Eof()) {
          ++trimesterRows;
          const int idmat = TOTN.FieldByName("IDMAT").AsInteger();
          // The subject number picks the class's column: 3 reads MA3. Numbers outside 1 to 16 are
          // skipped, so no other MA name is looked up.
          if (idmat >= 1 && idmat <= 16) checksum += TotC.FieldByName("MA" + std::to_string(idmat)).AsString().size();
          for (const char* column : {"MOY1", "MOY2", "MOY3"}) {
            checksum += static_cast<size_t>(TOTN.FieldByName(column).AsFloat());
          }
          TOTN.Next();
        }
        TOTE.Next();
      }
      TOTE.Close();
      TotC.Next();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // With the defaults, 40 classes, 10,000 students and 14 rows each come to 150,040 rows; the
    // TOTB reads and the count query are left out.
    const long long rows = classRows + studentRows + trimesterRows;
    std::printf("counted %d, read %lld classes, %lld students, %lld trimester rows in %.2f s (checksum %zu)\n",
                counted, classRows, studentRows, trimesterRows, seconds, checksum);
    std::printf("%.0f rows per second, %.0f students per second\n", rows / seconds, studentRows / seconds);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_source: %s\n", e.what());
    std::filesystem::remove_all(folder);
    return 1;
  }
  // The datasets live inside the try block, so they are already destroyed when the folder is
  // removed, here and in the handler.
  std::filesystem::remove_all(folder);
  return 0;
}

}  // namespace eleve

int main(int argc, char** argv) { return eleve::Main(argc, argv); }
