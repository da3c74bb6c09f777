// Measures how many students a whole transfer writes per second: the start
// request (path checks, trial open, source opening, emptying) and the run,
// over a sample pedagogy database and the sample student table, unkeyed and
// keyed on CODE_E with secondary indexes over nom and class.

#include <chrono>
#include <cstdio>
#include <string>

#include "paradox/ParadoxReader.h"
#include "QuietView.h"
#include "RunView.h"
#include "SampleSource.h"
#include "SampleTarget.h"
#include "StudentSecondaryIndexes.h"
#include "TempDir.h"
#include "TransferRun.h"

namespace eleve {

namespace {

void Measure(const char* name, int students, int classes, int repeats, bool keyed = false) {
  TempDir dir;
  const std::string source = dir.File("data.ib");
  const std::string target = dir.File("ELEVE.DB");
  SampleSourceOptions options;
  options.students = students;
  options.classes = classes;
  WriteSampleSource(source, options);
  SampleTargetOptions tableOptions;
  tableOptions.keyed = keyed;
  WriteSampleTarget(target, tableOptions);
  if (keyed) AddSecondaryIndexes(target, {"nom", "class"});

  double best = 0;
  int written = 0;
  for (int i = 0; i < repeats; ++i) {
    QuietView view(target, source, "12345");
    TransferRun run(view);
    const auto start = std::chrono::steady_clock::now();
    run.Start();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    for (const std::string& message : view.messages) std::fprintf(stderr, "message: %s\n", message.c_str());
    written = run.RecordsPosted();
    const double rate = written / took.count();
    if (rate > best) best = rate;
    std::printf("  %-22s run %d: %6d students in %7.3f s = %8.0f students/s\n", name, i + 1, written,
                took.count(), rate);
  }
  const int inTable = ParadoxReader(target).RecordCount();
  std::printf("%-24s best %8.0f students/s (%d records in the table)\n\n", name, best, inTable);
}

}  // namespace

int Main() {
  Measure("sample school (4x30)", 120, 4, 5);
  Measure("10,000 students (40 cl)", 10000, 40, 3);
  Measure("keyed, 2 secondary (10,000)", 10000, 250, 3, true);
  Measure("keyed, 2 secondary (20,000)", 20000, 500, 1, true);
  return 0;
}

}  // namespace eleve

int main() { return eleve::Main(); }
