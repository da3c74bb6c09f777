// What the start request counts as a file at a path.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "FilePresence.h"
#include "TempDir.h"
#include "platform/FileSystem.h"

namespace eleve {

namespace {

// Puts a file, a folder and, where the system allows, three links into a fresh folder, then
// compares FileExistsAt with the expected answer for each path.
TEST(FileExistsAt, OnlyRegularFilesAndLinksToThemCount) {
  TempDir dir;
  const std::string file = dir.File("ELEVE.DB");
  std::ofstream(platform::PathFromUtf8(file)) << "x";
  const std::string folder = dir.File("folder");
  std::filesystem::create_directory(platform::PathFromUtf8(folder));
  // Windows lets only some users make links: without them, the link cases
  // are left out.
  std::error_code noLinks;
  // This first link doubles as the probe. Its error code decides for all three, and the two calls
  // below take no error code, so a failure there throws and fails the test.
  std::filesystem::create_symlink(platform::PathFromUtf8(file), platform::PathFromUtf8(dir.File("to-file")), noLinks);
  if (!noLinks) {
    // Nothing named "gone" is ever made, so this link has no file behind it.
    std::filesystem::create_symlink(platform::PathFromUtf8(dir.File("gone")), platform::PathFromUtf8(dir.File("dangling")));
    std::filesystem::create_directory_symlink(platform::PathFromUtf8(folder), platform::PathFromUtf8(dir.File("to-folder")));
  } else {
    std::cout << "no links on this system (" << noLinks.message() << "): the link cases are left out\n";
  }

  struct Case {
    std::string path;
    bool exists;
    bool link = false;
  };
  // On POSIX /dev/null exists but is a device, and nothing can lie below a regular file, so both
  // expect false.
  const Case cases[] = {
      {"", false},
      {file, true},
      {dir.File("missing.DB"), false},
      {folder, false},
      {folder + "/", false},
      {dir.File("to-file"), true, true},
      {dir.File("dangling"), false, true},
      {dir.File("to-folder"), false, true},
      {"/dev/null", false},
      {file + "/child", false},
  };
  for (const Case& c : cases) {
    // Without links, "to-file" would be absent and its expected true would fail.
    if (c.link && noLinks) continue;
    EXPECT_EQ(FileExistsAt(c.path), c.exists) << "[" << c.path << "]";
  }
}

}  // namespace

}  // namespace eleve
