// A table whose files another program holds open shared for reading and
// writing, as the orientation program's engine holds them while it runs.
// Windows keeps such a file from being replaced: the start request says so
// with message C before it reads the source, and a hold taken during the
// run stops the commit before anything is renamed. POSIX replaces open
// files, so there the run goes through as it always did.

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "RunTestSupport.h"
#include "SampleTarget.h"
#include "StudentSecondaryIndexes.h"

namespace eleve {

namespace {

// The file at path open as another program keeps it: read and write,
// shared with readers and writers but not with a delete or a rename.
class OtherProgramsHold {
 public:
  explicit OtherProgramsHold(const std::string& path) {
#ifdef _WIN32
    handle_ = CreateFileW(platform::PathFromUtf8(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot hold " + path);
#else
    fd_ = open(path.c_str(), O_RDWR);
    if (fd_ < 0) throw std::runtime_error("cannot hold " + path);
#endif
  }
  ~OtherProgramsHold() {
#ifdef _WIN32
    CloseHandle(handle_);
#else
    close(fd_);
#endif
  }
  OtherProgramsHold(const OtherProgramsHold&) = delete;
  OtherProgramsHold& operator=(const OtherProgramsHold&) = delete;

 private:
#ifdef _WIN32
  HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
  int fd_ = -1;
#endif
};

#ifdef _WIN32
constexpr bool kOpenFilesRefuseReplacement = true;
#else
constexpr bool kOpenFilesRefuseReplacement = false;
#endif

// Records, besides the run's events, the file the run says is held.
class HeldRecordingView : public RecordingView {
 public:
  void TargetHeldElsewhere(const std::string& file, const std::string& why) override {
    events.push_back("held:" + platform::Utf8FromPath(platform::PathFromUtf8(file).filename()));
    heldWhy = why;
  }
  std::string heldWhy;
};

// Every file in the folder, by name, with its bytes.
std::map<std::string, std::string> FolderFiles(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(platform::PathFromUtf8(folder)))
    files[platform::Utf8FromPath(entry.path().filename())] = FileBytes(platform::Utf8FromPath(entry.path()));
  return files;
}

// A keyed student table with a secondary index over nom: ELEVE.DB, its
// primary index ELEVE.PX and the secondary index's two files.
void WriteKeyedTableWithSecondaryIndex(const std::string& path) {
  SampleTargetOptions options;
  options.keyed = true;
  WriteSampleTarget(path, options);
  AddSecondaryIndexes(path, {"nom"});
}

// The file of the table's family whose extension starts with prefix (".X" for
// the secondary index's record file), found in the folder.
std::string MemberPath(const std::string& folder, const std::string& prefix) {
  for (const auto& entry : std::filesystem::directory_iterator(platform::PathFromUtf8(folder))) {
    const std::string extension = platform::Utf8FromPath(entry.path().extension());
    if (entry.path().stem() == "ELEVE" && extension.rfind(prefix, 0) == 0) return platform::Utf8FromPath(entry.path());
  }
  throw std::runtime_error("no ELEVE" + prefix + "* in " + folder);
}

void FillOneClass(SourceFixture& source) {
  source.AddLevel({});
  source.AddClass(1, 20, "4م1", {});
  for (int id = 1; id <= 3; ++id) source.AddStudent(PlainStudent(id, id, 20));
}

}  // namespace

TEST(HeldTable, AFileAnotherProgramHoldsStopsTheRunBeforeAnythingMoves) {
  struct Case {
    const char* what;
    const char* member;  // ".DB", ".PX", ".X" (the secondary index's record file), ".Y"
    bool atCommit;       // held from the first class on, else before Start
  };
  const Case cases[] = {
      {"the table, before Start", ".DB", false},
      {"the primary index, before Start", ".PX", false},
      {"the secondary index, before Start", ".Y", false},
      {"the table, taken during the run", ".DB", true},
      {"the primary index, taken during the run", ".PX", true},
      {"the secondary index's records, taken during the run", ".X", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunSetting setting;
    WriteKeyedTableWithSecondaryIndex(setting.targetPath);
    FillOneClass(setting.Source());
    setting.EndSource();
    const std::string folder = setting.dir.File("");
    const std::string held = c.member == std::string(".DB") ? setting.targetPath : MemberPath(folder, c.member);
    const std::map<std::string, std::string> before = FolderFiles(folder);

    HeldRecordingView view;
    view.targetPath = setting.targetPath;
    view.sourcePath = setting.sourcePath;
    std::unique_ptr<OtherProgramsHold> hold;
    if (!c.atCommit) hold = std::make_unique<OtherProgramsHold>(held);
    view.onPending = [&] {
      if (!hold) hold = std::make_unique<OtherProgramsHold>(held);
    };
    TransferRun run(view);
    run.Start();
    hold.reset();

    if (!kOpenFilesRefuseReplacement) {
      EXPECT_TRUE(view.Only("message:").empty());
      EXPECT_EQ(view.Only("status:").back(), "status:" + kFinished);
      EXPECT_EQ(ParadoxReader(setting.targetPath).RecordCount(), 3);
      continue;
    }
    EXPECT_EQ(view.Only("message:"), std::vector<std::string>{kMessageC});
    EXPECT_EQ(view.Only("held:"),
              std::vector<std::string>{"held:" + platform::Utf8FromPath(platform::PathFromUtf8(held).filename())});
    EXPECT_FALSE(view.heldWhy.empty());
    EXPECT_EQ(view.Only("focus:"), std::vector<std::string>{"focus:target"});
    // Held before Start: the source is never read (no count, no class).
    if (!c.atCommit) EXPECT_TRUE(view.Only("max:").empty());
    if (!c.atCommit) EXPECT_TRUE(view.Only("status:").empty());
    if (c.atCommit) EXPECT_EQ(view.Only("status:").size(), 1u) << "the run ends without its last status";
    // The table as it was, byte for byte, and nothing of ours beside it.
    const std::map<std::string, std::string> after = FolderFiles(folder);
    std::vector<std::string> namesBefore, namesAfter, changed;
    for (const auto& [name, bytes] : before) namesBefore.push_back(name);
    for (const auto& [name, bytes] : after) {
      namesAfter.push_back(name);
      // The pedagogy database's header changes with each attach: only the table's files count.
      if (name != "data.ib" && before.count(name) != 0 && before.at(name) != bytes) changed.push_back(name);
    }
    EXPECT_EQ(namesAfter, namesBefore);
    EXPECT_EQ(changed, std::vector<std::string>{});
  }
}

}  // namespace eleve
