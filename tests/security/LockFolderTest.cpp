// The embedded engine's lock folder: each program gives its engine a folder
// of its own, made in a folder of the user's own under /tmp (when there is no
// runtime folder), and never in one that someone else made or linked there
// first (whoever owns the lock folder can tamper with the engine's lock and
// shared memory files).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "CommandChild.h"
#include "TempDir.h"

namespace eleve {

namespace {

struct Planted {
  const char* what;
  std::function<void(const std::string& path, const TempDir& elsewhere)> plant;
};

TEST(LockFolder, AFolderSomeoneElsePlantedUnderTheUsersNameIsNotUsed) {
  if (geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
  // A user id of no account, so that no real user's folder is touched.
  const uid_t user = 40000 + static_cast<uid_t>(getpid() % 20000);
  const std::string planted = "/tmp/eleve-engine-" + std::to_string(user);
  const Planted cases[] = {
      {"a folder open to everyone",
       [](const std::string& path, const TempDir&) {
         std::filesystem::create_directory(path);
         chmod(path.c_str(), 0777);
       }},
      {"a link to a folder of someone else's",
       [](const std::string& path, const TempDir& elsewhere) {
         chmod(elsewhere.Path().c_str(), 0777);
         std::filesystem::create_directory_symlink(elsewhere.Path(), path);
       }},
  };
  for (const Planted& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(planted))) << planted;
    TempDir elsewhere;
    c.plant(planted, elsewhere);
    const CommandOutcome probe = RunCommandChild(LOCK_FOLDER_PROBE_PATH, {std::to_string(user)}, {});
    std::filesystem::remove(planted);
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    const std::string chosen = probe.out.substr(probe.out.find("lock:") + 5, std::string::npos);
    const std::string folder = chosen.substr(0, chosen.find('\n'));
    ASSERT_FALSE(folder.empty()) << probe.out;
    // The program's own lock folder is gone with the program; the folder it
    // was made in stays, and is the user's own.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder))) << folder;
    const std::string base = std::filesystem::path(folder).parent_path().string();
    EXPECT_NE(base, planted);
    EXPECT_EQ(base.rfind(planted + "-", 0), 0u) << base;
    struct stat st {};
    ASSERT_EQ(lstat(base.c_str(), &st), 0) << base;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << base;
    EXPECT_EQ(st.st_uid, user) << base;
    EXPECT_EQ(st.st_mode & 077, 0u) << base;
    if (base != planted && base.rfind(planted, 0) == 0) std::filesystem::remove_all(base);
  }
}

}  // namespace

}  // namespace eleve
