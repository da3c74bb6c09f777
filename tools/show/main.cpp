// eleve-show PATH [--count N] [--all]: prints the first records of a Paradox
// student table as a transfer left them (3 records, main columns, by default).

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "paradox/ParadoxReader.h"
#include "RecordListing.h"
#include "platform/Console.h"

namespace eleve {

int Main(int argc, char** argv) {
  const std::vector<std::string> arguments = platform::Utf8Arguments(argc, argv);
  std::string path;
  int count = 3;
  bool all = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--all") {
      // A --count with nothing after it fails this test and, as it begins with dashes, the next
      // one too, so it ends in the usage text.
      all = true;
    } else if (argument == "--count" && i + 1 < arguments.size()) {
      // Text that is no number gives 0, which prints the total line and no records.
      count = std::atoi(arguments[++i].c_str());
    } else if (path.empty() && argument.rfind("--", 0) != 0) {
      path = argument;
    } else {
      // An empty path doubles as the sign of a bad command line: a second path or an unknown
      // option clears it, and leaving the loop keeps a later argument from filling it again.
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
    // The total counts every row read, whatever --count limits the listing to.
    platform::WriteText(stdout, path + ": " + std::to_string(rows.size()) + " records\n\n");
    platform::WriteText(stdout, all ? ListAllColumns(reader.FieldNames(), rows, count) : ListMainColumns(rows, count));
  } catch (const std::exception& failure) {
    platform::WriteText(stderr, std::string(failure.what()) + "\n");
    return 1;
  }
  return 0;
}

}  // namespace eleve

int main(int argc, char** argv) { return eleve::Main(argc, argv); }
