/*
 * Finds the sample tables by walking the samples folder and matching extensions without regard to
 * case, and gives tests private copies to change. Listings are relative to that folder, so a path
 * from one can go straight to CopyFamily, whose result then serves SiblingOf and FileText. The
 * remaining helpers locate fields inside raw records and drive a ParadoxTable through its calls in
 * a set order.
 */
#include "KeyedSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace eleve {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> SamplesWithExtension(const std::string& extension) {
  std::vector<std::string> out;
  const fs::path root = SamplesDir();
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && AsciiLowered(entry.path().extension().string()) == extension)
      out.push_back(fs::relative(entry.path(), root).generic_string());  // "db/X.DB" on every system
  }
  // Directory iteration comes in no specified order; sorting gives the same list on every run.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

std::string SamplesDir() {
  const std::string dir = FoundSamplesDir();
  // ADD_FAILURE records the failure but does not stop the test, so the caller still receives the
  // empty path.
  if (dir.empty()) ADD_FAILURE() << MissingSamplesLine();
  return dir;
}

std::string SiblingOf(const std::string& path, const std::string& extension) {
  const fs::path p(path);
  // Only all-lower and all-upper spellings are tried, lower first: ".px" finds X.px or X.PX, but
  // not X.Px where file names are case-sensitive.
  for (const auto& candidate : {AsciiLowered(extension), AsciiUppered(extension)}) {
    fs::path sibling = p;
    sibling.replace_extension(candidate);
    if (fs::exists(sibling)) return sibling.string();
  }
  return "";
}

void OpenNewFamily(ParadoxTable& table, const std::string& db) {
  table.SetTableName(db);
  table.Hold();
  // If this check throws, the function is left before a replacement has begun.
  table.CheckBeforeEmptying();
  table.BeginReplacement();
  table.Open();
}

std::vector<std::string> KeyedSampleTables() {
  std::vector<std::string> out;
  for (const auto& db : SamplesWithExtension(".db"))
    if (!SiblingOf(SamplesDir() + "/" + db, ".px").empty()) out.push_back(db);
  return out;
}

std::vector<std::string> SecondaryIndexSampleFiles() {
  std::vector<std::string> out;
  const fs::path root = SamplesDir();
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string ext = AsciiLowered(entry.path().extension().string());
    // For example ".X02" is numbered and ".XG0" is composite; the size test comes first so that
    // the indexing stays in range.
    const bool numbered = ext.size() == 4 && ext[1] == 'x' && std::isdigit(static_cast<unsigned char>(ext[2])) &&
                          std::isdigit(static_cast<unsigned char>(ext[3]));
    const bool composite = ext.size() == 4 && ext[1] == 'x' && ext[2] == 'g' &&
                           std::isdigit(static_cast<unsigned char>(ext[3]));
    if (entry.is_regular_file() && (numbered || composite))
      out.push_back(fs::relative(entry.path(), root).generic_string());  // "db/X.DB" on every system
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> ValiditySampleFiles() { return SamplesWithExtension(".val"); }

std::string CopyFamily(const std::string& relativePath, const TempDir& dir) {
  const fs::path source = fs::path(SamplesDir()) / relativePath;
  const std::string stem = AsciiLowered(source.stem().string());
  for (const auto& entry : fs::directory_iterator(source.parent_path())) {
    // Stems are compared in lower case, so tblAC.DB also brings along a TBLAC.PX.
    if (AsciiLowered(entry.path().stem().string()) == stem) {
      const fs::path target = fs::path(dir.Path()) / entry.path().filename();
      fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
      // copy_file carries over the source's permissions, so a copy of a read-only sample could not
      // be written without this.
      fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    }
  }
  return (fs::path(dir.Path()) / source.filename()).string();
}
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int FieldIndex(const ParadoxIndexTableFile& file, const std::string& name) {
  for (size_t i = 0; i < file.header.fields.size(); ++i)
    if (AsciiLowered(file.header.fields[i].name) == AsciiLowered(name)) return static_cast<int>(i);
  return -1;
}

size_t FieldOffset(const ParadoxIndexTableFile& file, size_t index) {
  size_t at = 0;
  // Sums the sizes of the fields before index: sizes 8, 4, 2 put field 2 at offset 12. An index
  // equal to the field count gives the length of all fields together.
  for (size_t i = 0; i < index; ++i) at += file.header.fields[i].size;
  return at;
}

void PostInShuffledOrder(ParadoxTable& table, const std::vector<std::string>& names,
                         const std::vector<ParadoxRow>& rows, unsigned seed) {
  std::vector<size_t> order(rows.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // The same seed repeats the order with one standard library, but std::shuffle may order
  // differently under another.
  std::shuffle(order.begin(), order.end(), std::mt19937(seed));
  for (size_t i : order) {
    table.Append();
    for (size_t c = 0; c < names.size(); ++c)
      if (rows[i].Values()[c]) table.FieldByName(names[c]).SetAsString(*rows[i].Values()[c]);
    table.Post();
  }
}

}  // namespace eleve
