// eleve-show PATH [--count N] [--all]: prints the first records of a Paradox
// student table as a transfer left them (3 records, main columns, by default).

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "paradox/ParadoxReader.h"
#include "RecordListing.h"

namespace eleve {

int Main(int argc, char** argv) {
  std::string path;
  int count = 3;
  bool all = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--all") {
      all = true;
    } else if (argument == "--count" && i + 1 < argc) {
      count = std::atoi(argv[++i]);
    } else if (path.empty() && argument.rfind("--", 0) != 0) {
      path = argument;
    } else {
      path.clear();
      break;
    }
  }
  if (path.empty()) {
    std::fputs("usage: eleve-show PATH/ELEVE.DB [--count N] [--all]\n", stderr);
    return 64;
  }
  try {
    const ParadoxReader reader(path);
    const auto rows = reader.ReadRows();
    std::printf("%s: %zu records\n\n", path.c_str(), rows.size());
    const std::string listing =
        all ? ListAllColumns(reader.FieldNames(), rows, count) : ListMainColumns(rows, count);
    std::fputs(listing.c_str(), stdout);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s\n", failure.what());
    return 1;
  }
  return 0;
}

}  // namespace eleve

int main(int argc, char** argv) { return eleve::Main(argc, argv); }
