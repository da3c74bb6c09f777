// The embedded engine's lock folder of a program: one of its own under the
// user's runtime folder, held while the program lives; the folders of
// programs that ended without removing theirs (killed) are removed at the
// next start, and no other folder is touched.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/DatabaseEngine.h"
#include "TempDir.h"

namespace eleve {

namespace {

void Touch(const std::string& path) { std::ofstream(path) << ""; }

struct LeftFolder {
  const char* what;
  std::string name;
  bool removed;
};

TEST(EngineLockFolder, EachProgramHasItsOwnAndThoseOfKilledProgramsAreRemovedAtTheNextStart) {
  TempDir runtime;
  chmod(runtime.Path().c_str(), 0700);
  const std::string base = runtime.File("eleve-engine");
  ASSERT_EQ(mkdir(base.c_str(), 0700), 0);
  ASSERT_EQ(setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1), 0);
  ASSERT_EQ(unsetenv("FIREBIRD_LOCK"), 0);

  // A killed program's folder: its owner file is there and nobody locks it.
  mkdir((base + "/run-killed").c_str(), 0700);
  Touch(base + "/run-killed/owner");
  Touch(base + "/run-killed/fb12_trace");
  Touch(base + "/run-killed/fb_init");
  // A live program's folder: its owner file is locked (here by this test).
  mkdir((base + "/run-live").c_str(), 0700);
  Touch(base + "/run-live/owner");
  const int live = open((base + "/run-live/owner").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(live, 0);
  ASSERT_EQ(flock(live, LOCK_EX), 0);
  // A folder being made: its owner file is not renamed into place yet.
  mkdir((base + "/run-making").c_str(), 0700);
  Touch(base + "/run-making/owner.new");
  // A link planted in place of a folder, to an unlocked folder elsewhere.
  TempDir elsewhere;
  Touch(elsewhere.File("owner"));
  std::filesystem::create_directory_symlink(elsewhere.Path(), base + "/run-link");
  // A folder of another name.
  mkdir((base + "/kept").c_str(), 0700);
  Touch(base + "/kept/owner");

  platform::PrepareEngineLockFolder();

  const LeftFolder cases[] = {
      {"a killed program's", "run-killed", true},
      {"a live program's", "run-live", false},
      {"one being made", "run-making", false},
      {"a link", "run-link", false},
      {"one of another name", "kept", false},
  };
  for (const LeftFolder& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(base + "/" + c.name)), !c.removed);
  }
  EXPECT_TRUE(std::filesystem::exists(elsewhere.File("owner")));
  close(live);

  const char* chosen = std::getenv("FIREBIRD_LOCK");
  ASSERT_NE(chosen, nullptr);
  const std::string own = chosen;
  EXPECT_EQ(own.rfind(base + "/run-", 0), 0u) << own;
  struct stat st {};
  ASSERT_EQ(lstat(own.c_str(), &st), 0) << own;
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_uid, geteuid());
  EXPECT_EQ(st.st_mode & 077, 0u);
  // Its owner file is held while this program lives: another start leaves it.
  const int owner = open((own + "/owner").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(owner, 0);
  EXPECT_NE(flock(owner, LOCK_EX | LOCK_NB), 0);
  close(owner);
}

}  // namespace

}  // namespace eleve
