#pragma once
// Tables made by our own engine: the fuzzers' own seeds, and the sound bases
// that the replay test patches into each kept bad input.

#include <string>
#include <vector>

namespace eleve {

struct EngineTable {
  std::string name;      // file name of the table, e.g. "types.db"
  std::string bytes;     // the .DB as written
  std::string index;     // its .PX; empty when the table has no key
  int records = 0;
  int fields = 0;
};

// Makes every table in folder (which must exist) and returns their bytes:
// "types.db" (one column of every type, several blocks of 1 KiB),
// "eleve.db" and "eleve-keyed.db" (the sample student table, the second keyed
// on its code), "chain.db" (keyed, a long chain of small blocks).
std::vector<EngineTable> MakeEngineTables(const std::string& folder);

// The bytes of a whole file; std::runtime_error when unreadable.
std::string ReadWholeFile(const std::string& path);

}  // namespace eleve
