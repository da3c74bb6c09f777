// Writes the tables our own engine makes into a folder: the fuzzers' seeds.
// Usage: paradox-fuzz-seeds <folder>; prints one line per file written.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>

#include "EngineTables.h"

namespace eleve {

int Main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 64;
  }
  try {
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder / "work");
    for (const EngineTable& table : MakeEngineTables((folder / "work").string())) {
      std::ofstream(folder / ("table-" + table.name), std::ios::binary) << table.bytes;
      std::printf("%s\n", ("table-" + table.name).c_str());
      if (!table.index.empty()) {
        std::ofstream(folder / ("index-" + table.name + ".PX"), std::ios::binary) << table.index;
        std::printf("%s\n", ("index-" + table.name + ".PX").c_str());
      }
    }
    std::filesystem::remove_all(folder / "work");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace eleve

int main(int argc, char** argv) { return eleve::Main(argc, argv); }
