#pragma once
// Where the real Paradox sample tables are, looked up when a test runs: the
// folder ELEVE_SAMPLES_DIR names, else ../shared/paradox-samples beside the
// source. A test that reads them begins with SKIP_WITHOUT_SAMPLES(), so a
// clone without them skips that test with one line saying where it looked.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace eleve {

// The places looked in, in order: ELEVE_SAMPLES_DIR when set, then the
// folder beside the source.
inline std::vector<std::string> SampleFolderCandidates() {
  std::vector<std::string> places;
  if (const char* chosen = std::getenv("ELEVE_SAMPLES_DIR"); chosen != nullptr && *chosen != '\0')
    places.emplace_back(chosen);
  places.push_back(
      (std::filesystem::path(ELEVE_SOURCE_DIR) / ".." / "shared" / "paradox-samples").lexically_normal().string());
  return places;
}

// The first candidate that is a folder, or "" when there is none.
inline std::string FoundSamplesDir() {
  for (const std::string& place : SampleFolderCandidates())
    if (std::filesystem::is_directory(place)) return place;
  return "";
}

// The one line a skipped test prints.
inline std::string MissingSamplesLine() {
  std::string places;
  for (const std::string& place : SampleFolderCandidates()) places += (places.empty() ? "" : ", ") + place;
  return "Paradox sample tables not found (looked in " + places +
         "); set ELEVE_SAMPLES_DIR to their folder to run this test";
}

#define SKIP_WITHOUT_SAMPLES() \
  if (FoundSamplesDir().empty()) GTEST_SKIP() << MissingSamplesLine()

}  // namespace eleve
