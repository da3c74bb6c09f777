/*
 * Locates the documents from the source folder compiled in as ELEVE_SOURCE_DIR and loads files
 * whole.
 */
#include "DocFiles.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace eleve::test {

namespace fs = std::filesystem;

fs::path SourceRoot() { return fs::path(ELEVE_SOURCE_DIR); }

std::vector<fs::path> Documents() {
  std::vector<fs::path> files{SourceRoot() / "README.md"};
  for (const auto& entry : fs::recursive_directory_iterator(SourceRoot() / "docs")) {
    const auto ext = entry.path().extension();
    if (entry.is_regular_file() && (ext == ".md" || ext == ".html")) files.push_back(entry.path());
  }
  // The README stays first; the rest is sorted because directory iteration promises no order.
  std::sort(files.begin() + 1, files.end());
  return files;
}

std::string ReadText(const fs::path& file) {
  // Binary mode keeps every byte, which the picture size check needs too.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace eleve::test
