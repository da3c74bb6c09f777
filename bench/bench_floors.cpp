// Measures a whole headless transfer against its two floors on the same
// machine, in one run, for sample schools of 1,000, 10,000 and 100,000
// students (14 trimester rows each):
//   T_run   the real eleve-transfer-cli as a child process (wall time, peak RSS);
//   T_read  a child process that reads exactly the rows the run reads (the
//           count, the level's row, the classes, the students of each class,
//           the trimester rows of each student) through our source classes;
//   T_write a child process that empties the same table and posts as many
//           records of the same 87 columns through our table engine;
//   T_dwrite the same writing made durable: the same records, then every file
//           of the table's family and its folder flushed to the disk once;
// and prints T_run / (T_read + T_write), T_run / (T_read + T_dwrite) and the
// run's peak memory against the smallest school's. With --window, a 10,000-student run through the main
// window (bench_window, offscreen) is set against the headless command. With
// --check, the headless command's check (the whole level read, every record
// filled in memory, the report printed) is set against T_read alone instead.
// With --callgrind, the instructions each of the three programs executes
// (valgrind's callgrind, one run each) are counted instead of timing them:
// figures that do not depend on the machine's load.
//
//   bench_floors [--students 1000,10000,100000] [--repeats 3] [--window]
//                [--check] [--callgrind] [--cache DIR] [--cli PATH]
//
// The sample databases are made once and kept in DIR (default: bench-cache
// beside this program); every measured step is the best of the repeats, the
// steps taken in turn, one run of each a round.
// --cli measures another build of the headless command (an earlier one, to
// compare) against the same floors.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "paradox/ParadoxReader.h"
#include "paradox/ParadoxTable.h"
#include "common/RegionalSettings.h"
#include "platform/FileSystem.h"
#include "SampleSource.h"
#include "SampleTarget.h"
#include "SampleTargetLayout.h"
#include "SourceDatasets.h"

namespace eleve {

namespace fs = std::filesystem;

namespace {

constexpr int kStudentsPerClass = 40;
constexpr int kTrimesterRows = 14;

// --- child modes --------------------------------------------------------------

// Reads what the run reads, each column the run reads once per row: the
// count, the level's exam subjects, per class its name and subjects, per
// student the identity texts, annual averages and exam marks, per trimester
// row the subject number and the three averages.
int ReadOnly(const std::string& path) {
  static const char* const kIdentity[] = {"Sex",   "nom",  "prenom", "Prenom_fr", "nom_fr", "daten",
                                          "lieun", "adres1", "foncp", "foncm",    "FRE_G",  "FRE_F",
                                          "RAG",   "RAGM", "RAGP"};
  static const char* const kNumbers[] = {"M1",      "M2",      "M3",      "M4",      "M5",       "M6",
                                         "M7",      "M8",      "M9",      "M10",     "M11",      "M12",
                                         "M13",     "M14",     "BACBEF1", "BACBEF2", "BACBEF3",  "BACBEF4",
                                         "BACBEF5", "BACBEF6", "BACBEF7", "BACBEF8", "BACBEF9",  "BACBEF10",
                                         "BACBEF11", "BACBEF12"};
  SourceDatasets source;
  auto& [db, TOTB, TotC, TOTE, TOTN, fibQuery] = source;
  db.SetDBName(path);
  source.OpenDatasets();
  db.StartTransaction();
  fibQuery.ExecQuery();
  const int counted = fibQuery.FieldByName("toteleve").AsInteger();
  fibQuery.Close();

  // The columns are named once, as the run names them.
  const auto columnsOf = [](const SourceDataset& dataset, const auto& names) {
    std::vector<SourceColumn> columns;
    for (const char* name : names) columns.push_back(dataset.Column(name));
    return columns;
  };
  std::vector<SourceColumn> examSubjects, classSubjects;
  for (int n = 1; n <= 12; ++n) examSubjects.push_back(TOTB.Column("BACBEFM" + std::to_string(n)));
  for (int n = 1; n <= 16; ++n) classSubjects.push_back(TotC.Column("MA" + std::to_string(n)));
  const std::vector<SourceColumn> identity = columnsOf(TOTE, kIdentity);
  const std::vector<SourceColumn> numbers = columnsOf(TOTE, kNumbers);
  const std::vector<SourceColumn> averages = columnsOf(TOTN, std::array{"Moy1", "Moy2", "Moy3"});
  const SourceColumn capc = TotC.Column("CAPC");
  const SourceColumn idmat = TOTN.Column("IDMAT");

  size_t checksum = 0;  // keeps every read from being optimised away
  for (const SourceColumn& column : examSubjects) checksum += column.Field().AsString().size();
  long long students = 0, rows = 0;
  TotC.First();
  while (!TotC.Eof()) {
    checksum += capc.Field().AsString().size();
    for (const SourceColumn& column : classSubjects) checksum += column.Field().AsString().size();
    TOTE.Open();
    while (!TOTE.Eof()) {
      ++students;
      for (const SourceColumn& column : identity) checksum += column.Field().AsString().size();
      for (const SourceColumn& column : numbers) checksum += static_cast<size_t>(column.Field().AsFloat());
      TOTN.Open();
      TOTN.First();
      while (!TOTN.Eof()) {
        ++rows;
        checksum += static_cast<size_t>(idmat.Field().AsInteger());
        for (const SourceColumn& column : averages) checksum += static_cast<size_t>(column.Field().AsFloat());
        TOTN.Next();
      }
      TOTE.Next();
    }
    TOTE.Close();
    TotC.Next();
  }
  std::printf("counted=%d students=%lld rows=%lld checksum=%zu\n", counted, students, rows, checksum);
  return 0;
}

// Empties the table and posts `records` records of the transfer's 87 columns,
// with values of the kinds the transfer writes (Arabic names, stream names,
// mark texts with the user's decimal separator, a date, the class ordinal).
// When durable, the table's files and its folder are flushed once at the end.
int WriteOnly(int records, const std::string& path, bool durable) {
  const RegionalSettings& regional = RegionalSettings::Current();
  std::vector<std::string> marks;
  for (int i = 0; i < 40; ++i) marks.push_back(regional.FormatGeneral(5 + i * 0.37));
  std::vector<std::string> dates;
  for (int i = 0; i < 28; ++i) dates.push_back(regional.FormatDate(CivilDateTime{2010, 1 + i % 12, 1 + i}));
  const std::string name = "محمد الأمين";
  const std::string longText = "محمد الأمين بن عبد الرحمان";
  const std::string stream = "جذع مشترك علوم وتكنولوجيا";

  ParadoxTable table;
  table.SetTableName(path);
  table.EmptyTable();
  table.Open();
  // What each column gets is decided once: the loop below is the engine's
  // own work (set 87 columns, post), as lean as a caller can make it.
  enum class Kind { Class, Code, Date, Digit, Stream, Name, LongText, Mark };
  struct Column {
    TargetField field;
    Kind kind;
  };
  std::vector<Column> columns;
  for (const std::string& column : EleveTransferColumns()) {
    Kind kind = Kind::Mark;
    if (column == "class") kind = Kind::Class;
    else if (column == "CODE_E") kind = Kind::Code;
    else if (column == "date_nais") kind = Kind::Date;
    else if (column == "SEXE" || column == "nbf_m" || column == "nbf_f") kind = Kind::Digit;
    else if (column == "v1" || column.starts_with("afect")) kind = Kind::Stream;
    else if (column == "nom" || column == "prenom" || column == "lieu_nais" || column == "prof_p" || column == "prof_m")
      kind = Kind::Name;
    else if (column == "nom francais" || column == "adresse") kind = Kind::LongText;
    columns.push_back({table.FieldByName(column), kind});
  }
  const std::string digits[2] = {"2", "1"};
  std::string code = "12345";
  for (int i = 1; i <= records; ++i) {
    table.Append();
    size_t markIndex = static_cast<size_t>(i);
    code.resize(5);
    code.append(i < 1000 ? (i < 100 ? (i < 10 ? 3 : 2) : 1) : 0, '0');
    code += std::to_string(i);
    for (Column& column : columns) {
      switch (column.kind) {
        case Kind::Class: column.field.SetAsInteger(1 + i / kStudentsPerClass); break;
        case Kind::Code: column.field.SetAsString(code); break;
        case Kind::Date: column.field.SetAsString(dates[static_cast<size_t>(i % 28)]); break;
        case Kind::Digit: column.field.SetAsString(digits[i % 2]); break;
        case Kind::Stream: column.field.SetAsString(stream); break;
        case Kind::Name: column.field.SetAsString(name); break;
        case Kind::LongText: column.field.SetAsString(longText); break;
        case Kind::Mark: column.field.SetAsString(marks[++markIndex % 40]); break;
      }
    }
    table.Post();
  }
  if (durable) table.FlushBuffers();
  table.Close();
  if (durable && !platform::FlushFolder(fs::path(path).parent_path().string())) {
    std::fprintf(stderr, "cannot flush the folder of %s\n", path.c_str());
    return 1;
  }
  std::printf("written=%d\n", records);
  return 0;
}

// --- measuring ----------------------------------------------------------------

struct ChildRun {
  double seconds = 0;
  long peakKiB = 0;
  int status = -1;
  std::string out;
};

// Runs a program with its standard output captured and its standard error
// discarded; wall time from fork to exit, peak RSS from the child's rusage.
ChildRun Run(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {}) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], 1);
    close(pipeFds[0]);
    close(pipeFds[1]);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 2);
    for (const std::string& e : extraEnv) putenv(const_cast<char*>(e.c_str()));
    execv(args[0], args.data());
    _exit(127);
  }
  close(pipeFds[1]);
  ChildRun result;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) result.out.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  struct rusage usage {};
  int status = 0;
  wait4(pid, &status, 0, &usage);
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.peakKiB = usage.ru_maxrss;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// A program measured among others: its arguments, what each run of it
// needs first, and its name for a failure.
struct Contender {
  std::vector<std::string> argv;
  std::function<void()> prepare = [] {};
  const char* what = "";
  std::vector<std::string> extraEnv = {};
  int findingsStatus = 0;  // an exit status that is no failure
};

// The best (fastest) of `repeats` runs of each program, run in turn (each
// program once a round), so that the machine's speed, which changes under
// other machines' load, touches each of them alike; the peak memory is the
// highest of a program's runs.
std::vector<ChildRun> BestInTurn(int repeats, const std::vector<Contender>& contenders) {
  std::vector<ChildRun> best(contenders.size());
  for (int i = 0; i < repeats; ++i) {
    for (size_t c = 0; c < contenders.size(); ++c) {
      const Contender& contender = contenders[c];
      contender.prepare();
      ChildRun r = Run(contender.argv, contender.extraEnv);
      if (r.status != 0 && r.status != contender.findingsStatus) {
        std::fprintf(stderr, "%s failed (exit %d): %s\n", contender.what, r.status, r.out.c_str());
        std::exit(1);
      }
      const long peak = std::max(best[c].peakKiB, r.peakKiB);
      if (i == 0 || r.seconds < best[c].seconds) best[c] = r;
      best[c].peakKiB = peak;
    }
  }
  return best;
}

ChildRun Best(int repeats, const Contender& contender) { return BestInTurn(repeats, {contender}).front(); }

std::string SelfPath() { return fs::read_symlink("/proc/self/exe").string(); }

// The folder of the sample school of `students`, made the first time.
std::string SampleFolder(const fs::path& cache, int students) {
  const fs::path folder = cache / ("school-" + std::to_string(students));
  const fs::path done = folder / "made";
  if (fs::exists(done)) return folder.string();
  fs::remove_all(folder);
  fs::create_directories(folder);
  SampleSourceOptions options;
  options.students = students;
  options.classes = std::max(1, students / kStudentsPerClass);
  options.subjectsPerClass = kTrimesterRows;
  std::fprintf(stderr, "making the sample school of %d students in %s ...\n", students, folder.c_str());
  const auto start = std::chrono::steady_clock::now();
  const SampleSourceSummary made = WriteSampleSource((folder / "data.ib").string(), options);
  std::fprintf(stderr, "  %d classes, %d students, %d trimester rows in %.1f s\n", made.classes, made.students,
               made.trimesterRows,
               std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  std::ofstream(done) << made.students << "\n";
  return folder.string();
}

int Field(const std::string& out, const std::string& key) {
  const auto at = out.find(key + "=");
  return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + key.size() + 1);
}

// The instructions a program executed, counted by callgrind (its "totals:"
// line); exits when the program or valgrind fails.
long long Instructions(const std::vector<std::string>& argv, const fs::path& scratch, const char* what) {
  const std::string outFile = (scratch / "callgrind.out").string();
  std::vector<std::string> counted = {"/usr/bin/valgrind", "--tool=callgrind", "--callgrind-out-file=" + outFile};
  counted.insert(counted.end(), argv.begin(), argv.end());
  const ChildRun run = Run(counted);
  if (run.status != 0) {
    std::fprintf(stderr, "%s under callgrind failed (exit %d): %s\n", what, run.status, run.out.c_str());
    std::exit(1);
  }
  std::ifstream in(outFile);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("totals:", 0) == 0) return std::atoll(line.c_str() + 7);
  std::fprintf(stderr, "%s: callgrind left no totals in %s\n", what, outFile.c_str());
  std::exit(1);
}

std::vector<int> ParseList(const std::string& text) {
  std::vector<int> list;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');) list.push_back(std::stoi(item));
  return list;
}

}  // namespace

int Main(int argc, char** argv) {
  try {
    if (argc == 3 && std::string(argv[1]) == "--read") return ReadOnly(argv[2]);
    if (argc == 4 && std::string(argv[1]) == "--write") return WriteOnly(std::atoi(argv[2]), argv[3], false);
    if (argc == 4 && std::string(argv[1]) == "--durable-write") return WriteOnly(std::atoi(argv[2]), argv[3], true);

    const fs::path self = SelfPath();
    fs::path cache = self.parent_path() / "bench-cache";
    std::vector<int> sizes = {1000, 10000, 100000};
    int repeats = 3;
    bool window = false;
    bool check = false;
    bool callgrind = false;
    std::string cli = (self.parent_path() / "eleve-transfer-cli").string();
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      if (arg == "--students" && i + 1 < argc) sizes = ParseList(argv[++i]);
      else if (arg == "--repeats" && i + 1 < argc) repeats = std::max(1, std::atoi(argv[++i]));
      else if (arg == "--cache" && i + 1 < argc) cache = argv[++i];
      else if (arg == "--window") window = true;
      else if (arg == "--check") check = true;
      else if (arg == "--callgrind") callgrind = true;
      else if (arg == "--cli" && i + 1 < argc) cli = argv[++i];
      else {
        std::fprintf(stderr,
                     "usage: bench_floors [--students 1000,10000,100000] [--repeats 3] [--window] [--check] "
                     "[--callgrind] [--cache DIR] [--cli PATH]\n");
        return 64;
      }
    }
    const std::string windowProgram = (self.parent_path() / "bench_window").string();

    if (callgrind) {
      // One counted run of each program; the written table is made afresh
      // before each run that writes it.
      std::printf("%9s %15s %15s %15s %7s\n", "students", "I_run", "I_read", "I_dwrite", "d-ratio");
      for (const int students : sizes) {
        const std::string folder = SampleFolder(cache, students);
        const std::string source = folder + "/data.ib";
        const std::string target = folder + "/ELEVE.DB";
        WriteSampleTarget(target, SampleTargetOptions{});
        const long long run = Instructions({cli, "--source", source, "--target", target, "--school-code", "12345"},
                                           folder, "eleve-transfer-cli");
        const long long read = Instructions({self.string(), "--read", source}, folder, "reading");
        WriteSampleTarget(target, SampleTargetOptions{});
        const long long durable =
            Instructions({self.string(), "--durable-write", std::to_string(students), target}, folder, "durable writing");
        std::printf("%9d %15lld %15lld %15lld %7.3f\n", students, run, read, durable,
                    double(run) / double(read + durable));
        std::fflush(stdout);
      }
      return 0;
    }

    if (check) {
      // The check writes nothing: it is set against reading alone. Its exit
      // code 3 (something to fix) counts as a finished check.
      std::printf("%9s %9s %9s %7s %10s %10s\n", "students", "T_check s", "T_read s", "ratio", "check KiB", "read KiB");
      for (const int students : sizes) {
        const std::string folder = SampleFolder(cache, students);
        const std::string source = folder + "/data.ib";
        const std::string target = folder + "/ELEVE.DB";
        WriteSampleTarget(target, SampleTargetOptions{});
        const std::vector<ChildRun> best =
            BestInTurn(repeats, {{{cli, "--source", source, "--target", target, "--check"}, [] {},
                                  "eleve-transfer-cli --check", {}, 3},
                                 {{self.string(), "--read", source}, [] {}, "reading"}});
        const ChildRun& checked = best[0];
        const ChildRun& read = best[1];
        std::printf("%9d %9.3f %9.3f %7.2f %10ld %10ld\n", Field(read.out, "students"), checked.seconds, read.seconds,
                    checked.seconds / read.seconds, checked.peakKiB, read.peakKiB);
        std::fflush(stdout);
      }
      return 0;
    }

    // run-read KiB: the run's peak memory above the reading's, i.e. what the
    // transfer itself adds to the database engine (whose page cache fills as
    // the school grows, in both).
    // ratio: against writing alone; d-ratio: against the durable writing.
    std::printf("%9s %9s %9s %9s %9s %7s %7s %10s %10s %10s %13s\n", "students", "T_run s", "T_read s", "T_write s",
                "T_dwrite s", "ratio", "d-ratio", "run KiB", "read KiB", "write KiB", "run-read KiB");
    long firstPeak = 0;
    int firstSize = 0;
    for (const int students : sizes) {
      const std::string folder = SampleFolder(cache, students);
      const std::string source = folder + "/data.ib";
      const std::string target = folder + "/ELEVE.DB";
      auto freshTarget = [&] { WriteSampleTarget(target, SampleTargetOptions{}); };

      // One run first, not timed: the number of students to write alone, and
      // the files in the system's cache for every timed run alike.
      const ChildRun first =
          Best(1, {{cli, "--source", source, "--target", target, "--school-code", "12345"}, freshTarget, "eleve-transfer-cli"});
      const int written = Field(first.out, "written");
      const std::vector<ChildRun> best = BestInTurn(
          repeats, {{{cli, "--source", source, "--target", target, "--school-code", "12345"}, freshTarget, "eleve-transfer-cli"},
                    {{self.string(), "--read", source}, [] {}, "reading"},
                    {{self.string(), "--write", std::to_string(written), target}, freshTarget, "writing"},
                    {{self.string(), "--durable-write", std::to_string(written), target}, freshTarget, "durable writing"}});
      const ChildRun& run = best[0];
      const ChildRun& read = best[1];
      const ChildRun& write = best[2];
      const ChildRun& durable = best[3];
      if (Field(read.out, "students") != written) {
        std::fprintf(stderr, "the reading saw %d students, the run wrote %d\n", Field(read.out, "students"), written);
        return 1;
      }
      const double ratio = run.seconds / (read.seconds + write.seconds);
      const double durableRatio = run.seconds / (read.seconds + durable.seconds);
      std::printf("%9d %9.3f %9.3f %9.3f %10.3f %7.2f %7.2f %10ld %10ld %10ld %13ld\n", written, run.seconds,
                  read.seconds, write.seconds, durable.seconds, ratio, durableRatio, run.peakKiB, read.peakKiB,
                  write.peakKiB, run.peakKiB - read.peakKiB);
      std::fflush(stdout);
      if (firstPeak == 0) {
        firstPeak = run.peakKiB;
        firstSize = written;
      } else {
        std::printf("          peak memory of the run at %d students: %.2f x that at %d\n", written,
                    double(run.peakKiB) / firstPeak, firstSize);
      }
    }

    if (window) {
      if (!fs::exists(windowProgram)) {
        std::fprintf(stderr, "bench_window is not built (the window program needs Qt)\n");
        return 1;
      }
      const std::string folder = SampleFolder(cache, 10000);
      const std::string source = folder + "/data.ib";
      const std::string target = folder + "/ELEVE.DB";
      auto freshTarget = [&] { WriteSampleTarget(target, SampleTargetOptions{}); };
      const std::vector<ChildRun> best = BestInTurn(
          repeats, {{{cli, "--source", source, "--target", target, "--school-code", "12345"}, freshTarget, "eleve-transfer-cli"},
                    {{windowProgram, source, target, "12345"}, freshTarget, "bench_window", {"QT_QPA_PLATFORM=offscreen"}}});
      const ChildRun& headless = best[0];
      const ChildRun& shown = best[1];
      std::printf("\nwindow run (TForm2, offscreen) %d students: %.3f s (%s), headless %.3f s: ratio %.2f\n",
                  Field(shown.out, "written"), shown.seconds, shown.out.substr(0, shown.out.find('\n')).c_str(),
                  headless.seconds, shown.seconds / headless.seconds);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_floors: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace eleve

int main(int argc, char** argv) { return eleve::Main(argc, argv); }
