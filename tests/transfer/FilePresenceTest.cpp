// What the start request counts as a file at a path.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "FilePresence.h"
#include "TempDir.h"

namespace eleve {

namespace {

TEST(FileExistsAt, OnlyRegularFilesAndLinksToThemCount) {
  TempDir dir;
  const std::string file = dir.File("ELEVE.DB");
  std::ofstream(file) << "x";
  const std::string folder = dir.File("folder");
  std::filesystem::create_directory(folder);
  std::filesystem::create_symlink(file, dir.File("to-file"));
  std::filesystem::create_symlink(dir.File("gone"), dir.File("dangling"));
  std::filesystem::create_directory_symlink(folder, dir.File("to-folder"));

  struct Case {
    std::string path;
    bool exists;
  };
  const Case cases[] = {
      {"", false},
      {file, true},
      {dir.File("missing.DB"), false},
      {folder, false},
      {folder + "/", false},
      {dir.File("to-file"), true},
      {dir.File("dangling"), false},
      {dir.File("to-folder"), false},
      {"/dev/null", false},
      {file + "/child", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileExistsAt(c.path), c.exists) << "[" << c.path << "]";
  }
}

}  // namespace

}  // namespace eleve
