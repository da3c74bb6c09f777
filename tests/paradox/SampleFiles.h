#pragma once
// The real Paradox tables the tests read: where they are, copying a table
// family (the .DB and every file of its base name) into a temporary folder
// before a test writes to it, and a file's bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SampleTables.h"
#include "TempDir.h"
#include "paradox/internal/TableFamily.h"

namespace eleve {

inline std::string SamplesDir() { return FoundSamplesDir(); }

// Copies sample (relative to the samples folder) and its family into dir;
// returns the copied table's path. Throws with a clear text when missing.
inline std::string CopySampleFamily(const std::string& sample, const TempDir& dir) {
  namespace fs = std::filesystem;
  const fs::path source = fs::path(SamplesDir()) / sample;
  if (!fs::exists(source))
    throw std::runtime_error("The Paradox sample tables are missing: " + source.string() +
                             " (" + MissingSamplesLine() + ")");
  for (const fs::path& file : TableFamily(source.string())) {
    const fs::path target = fs::path(dir.Path()) / file.filename();
    fs::copy_file(file, target, fs::copy_options::overwrite_existing);
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  }
  return (fs::path(dir.Path()) / source.filename()).string();
}

inline std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace eleve
