#pragma once
// The sample target table: a new Paradox 7 table in code page 1256 with the 87
// columns the transfer writes (and a few it does not), holding stale rows so a
// transfer visibly empties and refills it.

#include <cstdint>
#include <string>

namespace eleve {

struct SampleTargetOptions {
  bool keyed = false;   // primary key CODE_E (a .PX beside the table)
  int staleRows = 5;    // rows already in the table before any transfer
  uint32_t seed = 1;
  // The language driver's sort order and its code; empty: ascii when keyed,
  // else ANSII850.
  std::string sortOrder;
  int sortOrderId = 0;
};

// Creates (or replaces) the table file at path; raises DataError on failure.
void WriteSampleTarget(const std::string& path, const SampleTargetOptions& options);

}  // namespace eleve
