// The replacement of a table by the new family a run writes beside it: until
// the commit the table's files are as they were, after it they are the new
// table's, byte for byte what emptying and posting in place would have
// written. A run stopped at any step leaves what the next start finishes or
// removes; another run cannot get in while the files are put in place; files
// that are not ours are never touched.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/DataError.h"
#include "KeyedSamples.h"
#include "paradox/ParadoxReader.h"
#include "paradox/ParadoxTable.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "SampleTarget.h"
#include "TempDir.h"
#include "WriteSeams.h"

namespace eleve {

namespace {

namespace fs = std::filesystem;

// A folder's files by name, as bytes.
using Folder = std::map<std::string, std::string>;

Folder ReadFolder(const std::string& dir) {
  Folder files;
  for (const auto& entry : fs::directory_iterator(platform::PathFromUtf8(dir))) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    files[platform::Utf8FromPath(entry.path().filename())] = bytes.str();
  }
  return files;
}

void WriteFolder(const std::string& dir, const Folder& files) {
  for (const auto& [name, bytes] : files)
    std::ofstream(platform::PathFromUtf8(dir + "/" + name), std::ios::binary | std::ios::trunc) << bytes;
}

// The names of the files in which two folders differ (empty when alike).
std::string Differences(const Folder& a, const Folder& b) {
  std::string names;
  for (const auto& [name, bytes] : a)
    if (!b.count(name) || b.at(name) != bytes) names += " " + name;
  for (const auto& [name, bytes] : b)
    if (!a.count(name)) names += " " + name;
  return names;
}

// The files of a folder under the previous generation's names (ELEVE.DB
// gives ELEVE.eleve-transfer-previous.DB), as a run keeps a table's family.
Folder AsPrevious(const Folder& files) {
  Folder previous;
  for (const auto& [name, bytes] : files) {
    const fs::path path(name);
    previous[path.stem().string() + ".eleve-transfer-previous" + path.extension().string()] = bytes;
  }
  return previous;
}

// The folder's files with those of the second folder added.
Folder With(Folder files, const Folder& more) {
  files.insert(more.begin(), more.end());
  return files;
}

// The files of a folder that are of the previous generation, or the others.
Folder PreviousPart(const Folder& files, bool previous) {
  Folder part;
  for (const auto& [name, bytes] : files)
    if ((name.find(".eleve-transfer-previous") != std::string::npos) == previous) part[name] = bytes;
  return part;
}

bool HasOurNames(const Folder& files) {
  return std::any_of(files.begin(), files.end(),
                     [](const auto& file) { return file.first.find(".eleve-transfer-") != std::string::npos; });
}

struct TableKind {
  const char* name;
  bool needsSamples;
  std::function<std::string(const TempDir&)> make;
};

const std::vector<TableKind>& TableKinds() {
  static const std::vector<TableKind> kinds = {
      {"Unkeyed", false,
       [](const TempDir& dir) {
         WriteSampleTarget(dir.File("ELEVE.DB"), SampleTargetOptions{});
         return dir.File("ELEVE.DB");
       }},
      {"Keyed", false,
       [](const TempDir& dir) {
         SampleTargetOptions options;
         options.keyed = true;
         WriteSampleTarget(dir.File("ELEVE.DB"), options);
         return dir.File("ELEVE.DB");
       }},
      {"SecondaryIndexes", true, [](const TempDir& dir) { return CopyFamily("joins/C.DB", dir); }},
  };
  return kinds;
}

// Appends and posts record number id: its first column a value no other id
// gives, the other columns of a type we fill a value made from id.
void PostRecord(ParadoxTable& table, const ParadoxHeader& header, const std::vector<std::string>& names, int id) {
  table.Append();
  for (size_t c = 0; c < header.fields.size(); ++c) {
    const ParadoxField& field = header.fields[c];
    if (field.type == ParadoxType::Alpha) {
      char text[16];
      std::snprintf(text, sizeof text, "K%06d", id);
      std::string value = c == 0 ? text : std::string(1, static_cast<char>('a' + id % 5));
      value.resize(std::min(value.size(), static_cast<size_t>(field.size)));
      table.FieldByName(names[c]).SetAsString(value);
    } else if (field.type == ParadoxType::Short || field.type == ParadoxType::Long ||
               field.type == ParadoxType::Number || field.type == ParadoxType::Money) {
      table.FieldByName(names[c]).SetAsInteger(c == 0 ? id : id % 9);
    }
  }
  table.Post();
}

const std::vector<int> kPosted = {3, 1, 2, 7};

// What a run does up to its commit: holds the table, writes the new family
// beside it, posts.
void PostIntoNewFamily(ParadoxTable& table, const std::string& path) {
  const ParadoxReader layout(path);
  table.SetTableName(path);
  table.Hold();
  table.CheckBeforeEmptying();
  table.BeginReplacement();
  table.Open();
  for (int id : kPosted) PostRecord(table, layout.Header(), layout.FieldNames(), id);
}

// A whole run: the posts, then the commit. beforeCommit (when set) is called
// with the table open, posts done.
void Replace(const std::string& path, const std::function<void(ParadoxTable&)>& beforeCommit = {}) {
  ParadoxTable table;
  PostIntoNewFamily(table, path);
  if (beforeCommit) beforeCommit(table);
  table.CommitReplacement();
}

// The same records written in place into the same files (a table made
// anew would carry another update time): emptied, then posted.
Folder WrittenInPlace(const Folder& before, const std::string& table) {
  TempDir dir;
  WriteFolder(dir.Path(), before);
  const std::string path = dir.File(table);
  const ParadoxReader layout(path);
  ParadoxTable table1;
  table1.SetTableName(path);
  table1.EmptyTable();
  table1.Open();
  for (int id : kPosted) PostRecord(table1, layout.Header(), layout.FieldNames(), id);
  table1.Close();
  return ReadFolder(dir.Path());
}

// The next start of a run: holds the table (finishing or removing what a
// stop left) and lets it go.
void NextStart(const std::string& path) {
  ParadoxTable table;
  table.SetTableName(path);
  table.Hold();
  table.Close();
}

// Every event of the engine's write path: a snapshot of the folder as a
// kill at that moment leaves it (every change before it made, none after).
class FolderSnapshots : public ParadoxWriteSeam {
 public:
  explicit FolderSnapshots(std::string dir) : dir_(std::move(dir)) {}
  struct Snapshot {
    Folder files;
    int renamesDone;
    bool committed;  // the commit record was on the disk
  };
  const std::vector<Snapshot>& Taken() const { return taken_; }

  void BeforeWrite(const std::string&, int64_t, const void*, size_t) override { Take(); }
  void BeforeTruncate(const std::string&, int64_t) override { Take(); }
  void AfterFlush(const std::string& path) override {
    if (path.size() > 7 && path.compare(path.size() - 7, 7, "-commit") == 0) committed_ = true;
    Take();
  }
  void BeforeRename(const std::string& from, const std::string&) override {
    Take();
    renamed_.push_back(platform::Utf8FromPath(platform::PathFromUtf8(from).filename()));
  }
  void BeforeRemove(const std::string&) override { Take(); }
  bool BeforeLink(const std::string&, const std::string&) override {
    Take();
    return links_;
  }
  // Refuses every hard link, as a FAT or network folder does: files are copied.
  void RefuseLinks() { links_ = false; }
  void AfterFolderFlush(const std::string&) override { Take(); }

 private:
  // A rename is done once its file's new-family name is gone (a refused
  // rename, tried again, is not).
  void Take() {
    Folder files = ReadFolder(dir_);
    int done = 0;
    for (const std::string& name : renamed_) done += files.count(name) == 0 ? 1 : 0;
    taken_.push_back({std::move(files), done, committed_});
  }
  std::string dir_;
  std::vector<Snapshot> taken_;
  std::vector<std::string> renamed_;
  bool committed_ = false;
  bool links_ = true;
};

class Replacement : public ::testing::TestWithParam<TableKind> {
 protected:
  void SetUp() override {
    if (GetParam().needsSamples && FoundSamplesDir().empty()) GTEST_SKIP() << MissingSamplesLine();
  }
};

TEST_P(Replacement, TheTableStaysAsItWasUntilTheCommitPutsTheNewOneInPlace) {
  TempDir dir;
  const std::string path = GetParam().make(dir);
  const Folder before = ReadFolder(dir.Path());
  Replace(path, [&](ParadoxTable&) {
    Folder now = ReadFolder(dir.Path());
    EXPECT_TRUE(HasOurNames(now)) << "no new family beside the table";
    for (const auto& [name, bytes] : before) EXPECT_EQ(now[name], bytes) << name << " changed before the commit";
  });
  // Byte for byte the files emptying and posting in place write, the old
  // family kept byte for byte as the previous generation, and no other file
  // of ours left.
  EXPECT_EQ(Differences(ReadFolder(dir.Path()),
                        With(WrittenInPlace(before, fs::path(path).filename().string()), AsPrevious(before))),
            "");
  EXPECT_EQ(ParadoxReader(path).RecordCount(), static_cast<int>(kPosted.size()));
}

TEST_P(Replacement, AStopBeforeTheCommitLeavesTheTableAsItWas) {
  TempDir dir;
  const std::string path = GetParam().make(dir);
  const Folder before = ReadFolder(dir.Path());
  ParadoxTable table;
  PostIntoNewFamily(table, path);
  table.Close();  // what a stop request does
  EXPECT_EQ(Differences(ReadFolder(dir.Path()), before), "");
}

// A kill at every step of a run, from the new family's first byte to the
// removal of the commit record: the table's name gives the old records or
// the new ones, each file of the table is the old one or the new one, and
// the next start leaves exactly the old folder (the commit record not yet
// on the disk) or exactly the new one.
TEST_P(Replacement, AKillAtAnyStepIsFinishedOrUndoneByTheNextStart) {
  TempDir original;
  const std::string table = fs::path(GetParam().make(original)).filename().string();
  const Folder before = ReadFolder(original.Path());
  const Folder after = WrittenInPlace(before, table);
  const auto rowsOf = [&](const Folder& files) {
    TempDir dir;
    WriteFolder(dir.Path(), files);
    std::vector<std::vector<std::optional<std::string>>> rows;
    for (const ParadoxRow& row : ParadoxReader(dir.File(table)).ReadRows()) rows.push_back(row.Values());
    return rows;
  };
  const auto oldRows = rowsOf(before), newRows = rowsOf(after);

  TempDir dir;
  WriteFolder(dir.Path(), before);
  FolderSnapshots snapshots(dir.Path());
  {
    SeamInstalled installed(snapshots);
    Replace(dir.File(table));
  }
  ASSERT_GT(snapshots.Taken().size(), 10u);
  int undone = 0, finished = 0, midRenames = 0;
  for (size_t n = 0; n < snapshots.Taken().size(); ++n) {
    const FolderSnapshots::Snapshot& snapshot = snapshots.Taken()[n];
    SCOPED_TRACE("kill at step " + std::to_string(n + 1) + " of " + std::to_string(snapshots.Taken().size()));
    TempDir stopped;
    WriteFolder(stopped.Path(), snapshot.files);
    const std::string path = stopped.File(table);
    // Before any next start: the table's records are the old or the new ones.
    std::vector<std::vector<std::optional<std::string>>> rows;
    for (const ParadoxRow& row : ParadoxReader(path).ReadRows()) rows.push_back(row.Values());
    EXPECT_TRUE(rows == oldRows || rows == newRows);
    bool mixed = false, anyNew = false;
    for (const auto& [name, bytes] : before) {
      const auto now = snapshot.files.find(name);
      ASSERT_NE(now, snapshot.files.end()) << name << " is missing";
      EXPECT_TRUE(now->second == bytes || now->second == after.at(name)) << name << " is neither old nor new";
      if (now->second != bytes) anyNew = true;
      if (now->second != after.at(name)) mixed = true;
    }
    if (anyNew && mixed) ++midRenames;
    EXPECT_EQ(anyNew, snapshot.renamesDone > 0);

    NextStart(path);
    const Folder settled = ReadFolder(stopped.Path());
    if (!snapshot.committed) {
      EXPECT_EQ(Differences(settled, before), "") << "not committed: the next start must leave the table as it was";
      ++undone;
    } else {
      EXPECT_EQ(Differences(settled, With(after, AsPrevious(before))), "")
          << "committed: the next start must finish the replacement, the old table kept";
      ++finished;
    }
  }
  std::printf("%s: %zu kill points, %d undone, %d finished (%d of them between two renames)\n", GetParam().name,
              snapshots.Taken().size(), undone, finished, midRenames);
  EXPECT_GT(undone, 0);
  EXPECT_GT(finished, 0);
}

// Another run, at each step of the commit: whatever file bears the table's
// name is locked, so it can neither hold the table nor open it to write.
TEST_P(Replacement, NoOtherRunGetsInWhileTheFilesArePutInPlace) {
  TempDir dir;
  const std::string path = GetParam().make(dir);
  struct Intruder : ParadoxWriteSeam {
    std::string path;
    int tried = 0;
    std::vector<std::string> gotIn;
    void Try(const std::string& when) {
      ++tried;
      ParadoxTable other("Other");
      other.SetTableName(path);
      try {
        other.Hold();
        gotIn.push_back("held the table " + when);
      } catch (const DataError&) {
      }
      other.Close();
      try {
        other.Open();
        gotIn.push_back("opened the table " + when);
      } catch (const DataError&) {
      }
      other.Close();
    }
    void BeforeWrite(const std::string& file, int64_t, const void*, size_t) override { Try("before writing " + file); }
    void BeforeTruncate(const std::string&, int64_t) override {}
    void AfterFlush(const std::string&) override {}
    void BeforeRename(const std::string& from, const std::string&) override { Try("before renaming " + from); }
    void BeforeRemove(const std::string& file) override { Try("before removing " + file); }
    void AfterFolderFlush(const std::string&) override {}
  } intruder;
  intruder.path = path;
  Replace(path, [&](ParadoxTable&) { ParadoxWriteSeam::Install(&intruder); });
  ParadoxWriteSeam::Install(nullptr);
  EXPECT_GT(intruder.tried, 2);
  EXPECT_EQ(intruder.gotIn, std::vector<std::string>{});
  // Once committed, the table is free again.
  NextStart(path);
}

// The previous generation at a kill at every step of a run over a table
// that has one already: whenever its table is there, every file of it is
// there, all of the one before or all of the table replaced; the next start
// leaves the one before or none (not committed: the run lets it go just
// before its commit record) or the table replaced (committed).
TEST_P(Replacement, APreviousGenerationIsWholeOrAbsentAtAnyKill) {
  TempDir original;
  const std::string table = fs::path(GetParam().make(original)).filename().string();
  const Folder before = ReadFolder(original.Path());
  const Folder after = WrittenInPlace(before, table);
  const Folder older = AsPrevious(after);  // any other family will do as the one before
  const Folder keptNow = AsPrevious(before);
  const std::string previousTable = fs::path(table).stem().string() + ".eleve-transfer-previous" +
                                    fs::path(table).extension().string();
  for (const bool links : {true, false}) {
    SCOPED_TRACE(links ? "hard links" : "copies (no hard links in the folder)");
    TempDir dir;
    WriteFolder(dir.Path(), With(before, older));
    FolderSnapshots snapshots(dir.Path());
    if (!links) snapshots.RefuseLinks();
    {
      SeamInstalled installed(snapshots);
      Replace(dir.File(table));
    }
    int absent = 0;
    for (size_t n = 0; n < snapshots.Taken().size(); ++n) {
      const FolderSnapshots::Snapshot& snapshot = snapshots.Taken()[n];
      SCOPED_TRACE("kill at step " + std::to_string(n + 1) + " of " + std::to_string(snapshots.Taken().size()));
      const Folder previous = PreviousPart(snapshot.files, true);
      if (previous.count(previousTable) == 0) ++absent;
      else EXPECT_TRUE(Differences(previous, older) == "" || Differences(previous, keptNow) == "") << "a previous generation in part";
      TempDir stopped;
      WriteFolder(stopped.Path(), snapshot.files);
      NextStart(stopped.File(table));
      const Folder settled = ReadFolder(stopped.Path());
      // A run lets the one before go just before its commit record is written.
      if (!snapshot.committed)
        EXPECT_TRUE(Differences(settled, With(before, older)) == "" || Differences(settled, before) == "")
            << Differences(settled, With(before, older));
      else EXPECT_EQ(Differences(settled, With(after, keptNow)), "");
    }
    EXPECT_GT(absent, 0);
  }
}

// The previous generation put back, and put back again: the table and the
// previous generation exchange their bytes, whole.
TEST_P(Replacement, ARestoreExchangesTheTableAndThePreviousGenerationAndASecondUndoesIt) {
  TempDir dir;
  const std::string path = GetParam().make(dir);
  const Folder before = ReadFolder(dir.Path());
  Replace(path);
  const Folder replaced = ReadFolder(dir.Path());
  const Folder newTable = PreviousPart(replaced, false);
  ParadoxTable table;
  table.SetTableName(path);
  table.Hold();
  table.RestorePrevious();
  EXPECT_EQ(Differences(ReadFolder(dir.Path()), With(before, AsPrevious(newTable))), "");
  table.Hold();
  table.RestorePrevious();
  EXPECT_EQ(Differences(ReadFolder(dir.Path()), replaced), "");
  EXPECT_TRUE(PreviousGenerationPresent(path));
}

// A kill at every step of a restore: the table's name gives the one table or
// the other, and the next start leaves the folder as it was (the commit
// record not yet on the disk) or exchanged.
TEST_P(Replacement, AKillAtAnyStepOfARestoreIsFinishedOrUndoneByTheNextStart) {
  TempDir original;
  const std::string table = fs::path(GetParam().make(original)).filename().string();
  const Folder before = ReadFolder(original.Path());
  const Folder after = WrittenInPlace(before, table);
  const Folder start = With(after, AsPrevious(before));
  const Folder exchanged = With(before, AsPrevious(after));
  const auto rowsOf = [&](const Folder& files) {
    TempDir dir;
    WriteFolder(dir.Path(), files);
    std::vector<std::vector<std::optional<std::string>>> rows;
    for (const ParadoxRow& row : ParadoxReader(dir.File(table)).ReadRows()) rows.push_back(row.Values());
    return rows;
  };
  const auto oldRows = rowsOf(before), newRows = rowsOf(after);
  for (const bool links : {true, false}) {
    SCOPED_TRACE(links ? "hard links" : "copies (no hard links in the folder)");
    TempDir dir;
    WriteFolder(dir.Path(), start);
    FolderSnapshots snapshots(dir.Path());
    if (!links) snapshots.RefuseLinks();
    {
      SeamInstalled installed(snapshots);
      ParadoxTable restore;
      restore.SetTableName(dir.File(table));
      restore.Hold();
      restore.RestorePrevious();
    }
    EXPECT_EQ(Differences(ReadFolder(dir.Path()), exchanged), "");
    ASSERT_GT(snapshots.Taken().size(), 5u);
    int undone = 0, finished = 0;
    for (size_t n = 0; n < snapshots.Taken().size(); ++n) {
      const FolderSnapshots::Snapshot& snapshot = snapshots.Taken()[n];
      SCOPED_TRACE("kill at step " + std::to_string(n + 1) + " of " + std::to_string(snapshots.Taken().size()));
      TempDir stopped;
      WriteFolder(stopped.Path(), snapshot.files);
      const std::string path = stopped.File(table);
      std::vector<std::vector<std::optional<std::string>>> rows;
      for (const ParadoxRow& row : ParadoxReader(path).ReadRows()) rows.push_back(row.Values());
      EXPECT_TRUE(rows == oldRows || rows == newRows);
      NextStart(path);
      const Folder settled = ReadFolder(stopped.Path());
      if (!snapshot.committed) {
        EXPECT_EQ(Differences(settled, start), "") << "not committed: the next start must leave both as they were";
        ++undone;
      } else {
        EXPECT_EQ(Differences(settled, exchanged), "") << "committed: the next start must finish the exchange";
        ++finished;
      }
    }
    std::printf("%s, %s: %zu kill points of a restore, %d undone, %d finished\n", GetParam().name,
                links ? "hard links" : "copies", snapshots.Taken().size(), undone, finished);
    EXPECT_GT(undone, 0);
    EXPECT_GT(finished, 0);
  }
}

// A stop (an exception) at each step of a restore: the restore fails, the
// table and the previous generation stay as they were or, once the commit
// record is on the disk, the next start finishes the exchange.
TEST_P(Replacement, AFailureAtAnyStepOfARestoreLeavesBothTablesOrTheNextStartFinishes) {
  TempDir original;
  const std::string table = fs::path(GetParam().make(original)).filename().string();
  const Folder before = ReadFolder(original.Path());
  const Folder after = WrittenInPlace(before, table);
  const Folder start = With(after, AsPrevious(before));
  const Folder exchanged = With(before, AsPrevious(after));
  for (const bool links : {true, false}) {
    SCOPED_TRACE(links ? "hard links" : "copies (no hard links in the folder)");
    int failedAt = 0;
    for (int at = 1;; ++at) {
      SCOPED_TRACE("failure at change " + std::to_string(at));
      TempDir dir;
      WriteFolder(dir.Path(), start);
      WriteCountdown countdown(WriteCountdown::Action::Fail, at);
      if (!links) countdown.RefuseLinks();
      bool failed = false;
      {
        SeamInstalled installed(countdown);
        ParadoxTable restore;
        restore.SetTableName(dir.File(table));
        restore.Hold();
        try {
          restore.RestorePrevious();
        } catch (const DataError&) {
          failed = true;
        }
      }
      if (!failed) {
        EXPECT_EQ(Differences(ReadFolder(dir.Path()), exchanged), "");
        break;
      }
      ++failedAt;
      NextStart(dir.File(table));
      const Folder settled = ReadFolder(dir.Path());
      EXPECT_TRUE(Differences(settled, start) == "" || Differences(settled, exchanged) == "")
          << "neither as it was nor exchanged:" << Differences(settled, start);
      ASSERT_LT(at, 400);
    }
    EXPECT_GT(failedAt, 3);
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, Replacement, ::testing::ValuesIn(TableKinds()),
                         [](const auto& info) { return std::string(info.param.name); });

// Files beside the table whose names are near ours, or ours for another
// table, are left byte for byte; a leftover new family and a commit record
// cut short are removed.
TEST(ReplacementNames, FilesThatAreNotOursAreNeverTouched) {
  TempDir dir;
  WriteSampleTarget(dir.File("ELEVE.DB"), SampleTargetOptions{});
  const Folder foreign = {
      {"ELEVE.eleve-transfer-new-copy.DB", "a"}, {"ELEVE.eleve-transfer-newX.PX", "b"},
      {"OTHER.eleve-transfer-new.DB", "c"},      {"ELEVE.eleve-transfer-commit.txt", "d"},
      {"ELEVE.eleve-transfer-new.DB.bak", "e"},  {"ELEVE.BAK", "f"},
      {"eleve-transfer-new", "g"},               {"ELEVE2.eleve-transfer-new.DB", "h"},
  };
  WriteFolder(dir.Path(), foreign);
  const Folder leftover = {{"ELEVE.eleve-transfer-new.DB", "a table cut short"},
                           {"ELEVE.eleve-transfer-new.PX", "an index cut short"},
                           {"ELEVE.eleve-transfer-commit", "eleve-transfer table replacement\nELEVE.eleve-tr"}};
  WriteFolder(dir.Path(), leftover);
  const Folder before = ReadFolder(dir.Path());
  NextStart(dir.File("ELEVE.DB"));
  Folder expected = before;
  for (const auto& [name, bytes] : leftover) expected.erase(name);
  EXPECT_EQ(Differences(ReadFolder(dir.Path()), expected), "");
  Replace(dir.File("ELEVE.DB"));
  Folder now = ReadFolder(dir.Path());
  for (const auto& [name, bytes] : foreign) EXPECT_EQ(now[name], bytes) << name;
}

// A commit record whose names are not of the table's new family is no
// record of ours: nothing it names is renamed.
TEST(ReplacementNames, ARecordNamingOtherFilesRenamesNothing) {
  const std::string lines[] = {
      "OTHER.DB\tELEVE.DB\n",
      "ELEVE.eleve-transfer-new.DB\tOTHER.DB\n",
      "../ELEVE.eleve-transfer-new.DB\t../ELEVE.DB\n",
      "ELEVE.eleve-transfer-new.DB\tELEVE.PX\n",
  };
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    TempDir dir;
    WriteSampleTarget(dir.File("ELEVE.DB"), SampleTargetOptions{});
    WriteFolder(dir.Path(), {{"OTHER.DB", "other"}, {"ELEVE.eleve-transfer-commit", "eleve-transfer table replacement\n" + line + "end\n"}});
    const Folder before = ReadFolder(dir.Path());
    NextStart(dir.File("ELEVE.DB"));
    Folder expected = before;
    expected.erase("ELEVE.eleve-transfer-commit");
    EXPECT_EQ(Differences(ReadFolder(dir.Path()), expected), "");
  }
}

// The new files keep the old ones' permissions.
TEST(ReplacementFiles, KeepTheTablesPermissions) {
  TempDir dir;
  SampleTargetOptions options;
  options.keyed = true;
  const std::string path = dir.File("ELEVE.DB");
  WriteSampleTarget(path, options);
  const auto perms = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write;
  std::map<std::string, fs::perms> before;
  for (const auto& entry : fs::directory_iterator(platform::PathFromUtf8(dir.Path()))) {
    fs::permissions(entry.path(), perms);
    before[entry.path().filename().string()] = fs::status(entry.path()).permissions();
  }
  Replace(path);
  for (const auto& [name, mode] : before)
    EXPECT_EQ(fs::status(platform::PathFromUtf8(dir.File(name))).permissions(), mode) << name;
}

// A folder that takes no new file: TargetFolderNotWritable naming it, and
// the table as it was.
TEST(ReplacementFiles, AFolderThatTakesNoNewFileIsNamed) {
  TempDir dir;
  const std::string folder = dir.File("school");
  fs::create_directory(platform::PathFromUtf8(folder));
  const std::string path = folder + "/ELEVE.DB";
  WriteSampleTarget(path, SampleTargetOptions{});
  const Folder before = ReadFolder(folder);
  fs::permissions(platform::PathFromUtf8(folder), fs::perms::owner_read | fs::perms::owner_exec);
  {
    platform::File probe;
    if (probe.Create(folder + "/probe")) {
      fs::permissions(platform::PathFromUtf8(folder), fs::perms::owner_all);
      GTEST_SKIP() << "this user may make files in a folder without write permission";
    }
  }
  ParadoxTable table;
  table.SetTableName(path);
  table.Hold();
  table.CheckBeforeEmptying();
  try {
    table.BeginReplacement();
    ADD_FAILURE() << "the new family was made";
  } catch (const TargetFolderNotWritable& refused) {
    EXPECT_EQ(refused.Folder(), folder);
  }
  table.Close();
  fs::permissions(platform::PathFromUtf8(folder), fs::perms::owner_all);
  EXPECT_EQ(Differences(ReadFolder(folder), before), "");
}

}  // namespace

}  // namespace eleve
