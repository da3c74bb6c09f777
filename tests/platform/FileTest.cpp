// The table file as the platform gives it: positioned reads and writes, the
// short read, truncation, the lock between two opens, and UTF-8 paths with
// Arabic folder names.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TempDir.h"
#include "platform/File.h"
#include "platform/FileSystem.h"

namespace eleve {

namespace {

std::string MakeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(platform::PathFromUtf8(path), std::ios::binary);
  out << bytes;
  return path;
}

TEST(PlatformFile, ReadsAndWritesAtOffsets) {
  TempDir dir;
  const std::string path = MakeFile(dir.File("a.db"), "0123456789");
  platform::File file;
  ASSERT_TRUE(file.Open(path, platform::File::Mode::ReadWrite)) << file.ErrorText();
  ASSERT_TRUE(file.WriteAt(3, "ab", 2));
  ASSERT_TRUE(file.WriteAt(12, "Z", 1));  // past the end: the gap reads as zeros
  char buffer[13] = {};
  ASSERT_TRUE(file.ReadAt(0, buffer, 13));
  EXPECT_EQ(std::string(buffer, 13), std::string("012ab56789\0\0Z", 13));
  EXPECT_EQ(file.Size(), 13);
  ASSERT_TRUE(file.Truncate(4));
  EXPECT_EQ(file.Size(), 4);
  EXPECT_TRUE(file.Flush());
}

TEST(PlatformFile, AShortReadSaysTheFileEndedEarly) {
  TempDir dir;
  platform::File file;
  ASSERT_TRUE(file.Open(MakeFile(dir.File("a.db"), "abc"), platform::File::Mode::Read));
  char buffer[8];
  bool endedEarly = false;
  EXPECT_FALSE(file.ReadAt(1, buffer, 8, &endedEarly));
  EXPECT_TRUE(endedEarly);
}

TEST(PlatformFile, MissingFilesAndFoldersAreRefused) {
  TempDir dir;
  platform::File file;
  bool notRegular = false;
  EXPECT_FALSE(file.Open(dir.File("none.db"), platform::File::Mode::Read, &notRegular));
  EXPECT_FALSE(notRegular);
  EXPECT_FALSE(file.ErrorText().empty());
  EXPECT_FALSE(file.Open(dir.Path(), platform::File::Mode::Read, &notRegular));
  EXPECT_TRUE(notRegular);
  EXPECT_FALSE(platform::IsRegularFile(dir.Path()));
  EXPECT_FALSE(platform::IsRegularFile(dir.File("none.db")));
}

TEST(PlatformFile, TheLockKeepsASecondOpenOut) {
  TempDir dir;
  const std::string path = MakeFile(dir.File("a.db"), "abc");
  platform::File first, second;
  ASSERT_TRUE(first.Open(path, platform::File::Mode::ReadWrite));
  ASSERT_TRUE(second.Open(path, platform::File::Mode::ReadWrite));
  bool held = false;
  ASSERT_TRUE(first.TryLock(&held));
  EXPECT_FALSE(second.TryLock(&held));
  EXPECT_TRUE(held);
  // The locked file's bytes stay readable through the other open.
  char buffer[3];
  EXPECT_TRUE(second.ReadAt(0, buffer, 3));
  first.Close();
  EXPECT_TRUE(second.TryLock(&held));
}

// A file put in the place of another by RenameOver: the name gives the new
// bytes at once, the old file's open handle no longer stands at the name, and
// a file made new never takes the name of one that is there.
TEST(PlatformFileSystem, RenameOverPutsTheNewFileInPlace) {
  struct Case {
    const char* what;
    bool targetExists;
  };
  for (const Case& c : {Case{"over an old file", true}, Case{"where none was", false}}) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string target = dir.File("ELEVE.DB");
    if (c.targetExists) MakeFile(target, "old bytes");
    platform::File made;
    const std::string temporary = dir.File("ELEVE.new.DB");
    ASSERT_TRUE(made.Create(temporary)) << made.ErrorText();
    EXPECT_FALSE(platform::File().Create(temporary)) << "a second Create of the same name";
    ASSERT_TRUE(made.WriteAt(0, "new", 3));
    made.Close();
    std::string error;
    ASSERT_TRUE(platform::RenameOver(temporary, target, error)) << error;
    EXPECT_FALSE(platform::IsRegularFile(temporary));
    platform::File now;
    ASSERT_TRUE(now.Open(target, platform::File::Mode::Read));
    char bytes[3];
    ASSERT_TRUE(now.ReadAt(0, bytes, 3));
    EXPECT_EQ(std::string(bytes, 3), "new");
    EXPECT_EQ(now.Size(), 3);
    EXPECT_TRUE(now.StillAt(target));
  }
}

// A file held open is never replaced behind its back: either the system
// refuses to put another file in its place while it is open (Windows), or it
// does and the open file knows its name no longer names it (POSIX).
TEST(PlatformFileSystem, AnOpenFileKnowsWhenItsNameNoLongerNamesIt) {
  TempDir dir;
  const std::string target = MakeFile(dir.File("ELEVE.DB"), "old");
  const std::string other = MakeFile(dir.File("OTHER.DB"), "new");
  platform::File held;
  ASSERT_TRUE(held.Open(target, platform::File::Mode::ReadWrite));
  EXPECT_TRUE(held.StillAt(target));
  EXPECT_FALSE(held.StillAt(other));
  std::string error;
  const bool replaced = platform::RenameOver(other, target, error);
  EXPECT_EQ(held.StillAt(target), !replaced);
  held.Close();
  if (!replaced) {
    ASSERT_TRUE(platform::RenameOver(other, target, error)) << error;
  }
  platform::File now;
  ASSERT_TRUE(now.Open(target, platform::File::Mode::Read));
  EXPECT_EQ(now.Size(), 3);
  now.Close();
  ASSERT_TRUE(platform::RemoveFile(target, error)) << error;
  EXPECT_FALSE(platform::IsRegularFile(target));
  EXPECT_TRUE(platform::RemoveFile(target, error)) << "a file already gone: " << error;
}

// A new file made beside an old one takes the old one's permissions (and,
// where the user may, its owner), so the program that reads the table reads
// the new one as it read the old.
TEST(PlatformFileSystem, ANewFileTakesTheOldOnesPermissions) {
  namespace fs = std::filesystem;
  TempDir dir;
  const std::string old = MakeFile(dir.File("ELEVE.DB"), "old");
  for (fs::perms mode : {fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
                         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_write | fs::perms::group_read}) {
    fs::permissions(platform::PathFromUtf8(old), mode);
    const std::string made = dir.File("ELEVE.new.DB");
    platform::File file;
    ASSERT_TRUE(file.Create(made)) << file.ErrorText();
    file.Close();
    std::string error;
    ASSERT_TRUE(platform::CopyOwnerAndMode(old, made, error)) << error;
    EXPECT_EQ(fs::status(platform::PathFromUtf8(made)).permissions(), fs::status(platform::PathFromUtf8(old)).permissions());
    ASSERT_TRUE(platform::RemoveFile(made, error)) << error;
  }
}

TEST(PlatformFile, ArabicFolderNamesWork) {
  TempDir dir;
  const std::string folder = dir.File("\u0645\u062F\u0631\u0633\u0629 \u0661");
  ASSERT_TRUE(std::filesystem::create_directory(platform::PathFromUtf8(folder)));
  const std::string path = MakeFile(folder + "/ELEVE.DB", "xyz");
  EXPECT_TRUE(platform::IsRegularFile(path));
  platform::File file;
  ASSERT_TRUE(file.Open(path, platform::File::Mode::Read)) << file.ErrorText();
  EXPECT_EQ(file.Size(), 3);
  EXPECT_EQ(platform::Utf8FromPath(platform::PathFromUtf8(path)), path);
}

TEST(PlatformFileSystem, PrivateTempFoldersAreNewAndOurs) {
  std::string error;
  const std::string a = platform::MakePrivateTempFolder("eleve-test-", error);
  const std::string b = platform::MakePrivateTempFolder("eleve-test-", error);
  ASSERT_FALSE(a.empty()) << error;
  ASSERT_FALSE(b.empty()) << error;
  EXPECT_NE(a, b);
  EXPECT_TRUE(platform::IsOwnPrivateFolder(a));
  EXPECT_NE(platform::Utf8FromPath(platform::PathFromUtf8(a).filename()).rfind("eleve-test-", 0), std::string::npos);
  std::filesystem::remove(platform::PathFromUtf8(a));
  std::filesystem::remove(platform::PathFromUtf8(b));
  EXPECT_FALSE(platform::IsOwnPrivateFolder(a));
}

}  // namespace

}  // namespace eleve
