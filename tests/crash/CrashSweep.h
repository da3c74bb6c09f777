#pragma once
// How much of the seeded sweeps a run of the crash tests tries: a bounded
// subset by default (CI), everything when ELEVE_CRASH_SWEEP=full.

#include <cstdlib>
#include <string>

namespace eleve {

inline bool FullCrashSweep() {
  const char* sweep = std::getenv("ELEVE_CRASH_SWEEP");
  return sweep != nullptr && std::string(sweep) == "full";
}

}  // namespace eleve
