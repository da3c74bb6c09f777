/*
 * Lists the entries of a table's folder that share its base name, and tells index files by their
 * extension. Names are lowered before comparing.
 */
#include "paradox/internal/TableFamily.h"

#include "common/AsciiCase.h"
#include "platform/FileSystem.h"

namespace eleve {

std::vector<std::filesystem::path> TableFamily(const std::string& tablePath) {
  namespace fs = std::filesystem;
  const fs::path table = platform::PathFromUtf8(tablePath);
  // stem() drops the last extension alone: ELEVE.eleve-transfer-commit belongs to the family of
  // ELEVE.DB, ELEVE.eleve-transfer-new.DB does not.
  const std::string stem = AsciiLowered(platform::Utf8FromPath(table.stem()));
  std::vector<fs::path> family;
  std::error_code error;
  const fs::path folder = table.has_parent_path() ? table.parent_path() : fs::path(".");
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (AsciiLowered(platform::Utf8FromPath(it->path().stem())) == stem) family.push_back(it->path());
  return family;
}

bool IsIndexExtension(const std::string& extension) {
  const std::string e = AsciiLowered(extension);
  if (e == ".px") return true;
  // The size check keeps e[2] and e[3] in range; ".X05" and ".yg0" pass, ".val" fails at e[1].
  if (e.size() == 4 && (e[1] == 'x' || e[1] == 'y')) {
    if (IsAsciiDigit(e[2]) && IsAsciiDigit(e[3])) return true;
    if (e[2] == 'g' && IsAsciiAlphanumeric(e[3])) return true;
  }
  return false;
}

}  // namespace eleve
