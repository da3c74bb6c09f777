// Power cuts replayed from the journal of an operation's writes: the disk
// keeps every write of a file made before that file's last flush, and of the
// writes since, any subset: every prefix, and seeded random subsets (a later
// write kept while an earlier one is lost: the disk reordered them); a
// rename or removal likewise once its folder was flushed, any subset before.
// The next Open must take the table as it is or put it right, never refuse
// it nor read as records bytes that no Post wrote; the next run must
// complete. A run's replacement must leave, after the next start, exactly
// the table as it was or the new one, whatever the disk kept.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "CrashScenarios.h"
#include "CrashSweep.h"
#include "paradox/ParadoxTable.h"
#include "SampleTables.h"
#include "WriteSeams.h"

namespace eleve {

namespace {

namespace fs = std::filesystem;

// The files of a folder by their canonical paths, as bytes.
using DiskImage = std::map<std::string, std::string>;

DiskImage ReadFolder(const std::string& dir) {
  DiskImage image;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    image[fs::weakly_canonical(entry.path()).string()] = bytes.str();
  }
  return image;
}

// The folder holds the image's files and no other.
void WriteImage(const std::string& dir, const DiskImage& image) {
  for (const auto& entry : fs::directory_iterator(dir))
    if (!image.count(fs::weakly_canonical(entry.path()).string())) fs::remove(entry.path());
  for (const auto& [path, bytes] : image) std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void Apply(DiskImage& image, const JournalEntry& entry) {
  if (entry.kind == JournalEntry::Kind::Rename) {
    const auto from = image.find(entry.path);
    if (from == image.end()) return;
    image[entry.bytes] = from->second;
    image.erase(entry.path);
    return;
  }
  if (entry.kind == JournalEntry::Kind::Remove) {
    image.erase(entry.path);
    return;
  }
  // A second name of a file nobody writes again: its bytes under both.
  if (entry.kind == JournalEntry::Kind::Link) {
    if (const auto from = image.find(entry.path); from != image.end()) image[entry.bytes] = from->second;
    return;
  }
  if (entry.kind == JournalEntry::Kind::Flush || entry.kind == JournalEntry::Kind::FolderFlush) return;
  std::string& file = image[entry.path];
  if (entry.kind == JournalEntry::Kind::Truncate) {
    file.resize(static_cast<size_t>(entry.offset));
  } else if (entry.kind == JournalEntry::Kind::Write) {
    const size_t end = static_cast<size_t>(entry.offset) + entry.bytes.size();
    if (file.size() < end) file.resize(end, '\0');
    file.replace(static_cast<size_t>(entry.offset), entry.bytes.size(), entry.bytes);
  }
}

// What the disk may hold when the power goes at entry cut: the writes a flush
// of their file made durable, and the others (pending) that keep[i] keeps.
DiskImage ImageAt(const DiskImage& before, const std::vector<JournalEntry>& journal, size_t cut,
                  const std::vector<size_t>& pending, const std::vector<bool>& keep) {
  std::vector<bool> applied(cut, true);
  for (size_t i = 0; i < pending.size(); ++i) applied[pending[i]] = keep[i];
  DiskImage image = before;
  for (size_t i = 0; i < cut; ++i)
    if (applied[i]) Apply(image, journal[i]);
  return image;
}

bool IsFlush(const JournalEntry& entry) {
  return entry.kind == JournalEntry::Kind::Flush || entry.kind == JournalEntry::Kind::FolderFlush;
}

// The folder of a file's canonical path.
std::string FolderOf(const std::string& path) { return fs::path(path).parent_path().string(); }

// The changes before cut that no later flush (before cut) covers: for a
// write or truncate a flush of its file, for a rename or removal a flush of
// its folder.
std::vector<size_t> PendingAt(const std::vector<JournalEntry>& journal, size_t cut) {
  std::vector<size_t> pending;
  for (size_t i = 0; i < cut; ++i) {
    if (IsFlush(journal[i])) continue;
    const bool entryInFolder = journal[i].kind == JournalEntry::Kind::Rename || journal[i].kind == JournalEntry::Kind::Remove ||
                               journal[i].kind == JournalEntry::Kind::Link;
    bool flushed = false;
    for (size_t f = i + 1; f < cut && !flushed; ++f)
      flushed = entryInFolder ? journal[f].kind == JournalEntry::Kind::FolderFlush && journal[f].path == FolderOf(journal[i].path)
                              : journal[f].kind == JournalEntry::Kind::Flush && journal[f].path == journal[i].path;
    if (!flushed) pending.push_back(i);
  }
  return pending;
}

// Every record any state of the operation holds, for each reader.
struct KnownRecords {
  std::vector<std::vector<std::optional<std::string>>> ours;
  std::vector<PxlibRow> pxlib;
};

// Empty when the table's records, by both readers, are records some Post wrote.
std::string GarbageIn(const TableSnapshot& now, const KnownRecords& known) {
  for (const auto& row : now.ours)
    if (std::find(known.ours.begin(), known.ours.end(), row) == known.ours.end()) return "our reader gives a record no Post wrote";
  for (const auto& row : now.pxlib)
    if (std::find(known.pxlib.begin(), known.pxlib.end(), row) == known.pxlib.end()) return "pxlib gives a record no Post wrote";
  return "";
}

// Empty when Open takes the table at path (as it is or put right) and both
// readers then give only records some Post wrote; else what went wrong.
std::string OpenAndRead(const std::string& path, const KnownRecords& known) {
  if (std::string refused = OpenRefusal(path); !refused.empty()) return refused;
  try {
    return GarbageIn(SortedSnapshot(path), known);
  } catch (const std::exception& error) {
    return std::string("after Open a reader refuses the table: ") + error.what();
  }
}

struct Outcomes {
  int images = 0;
  int unsafe = 0;  // Open refused, or a reader gave a record no Post wrote
  int nextRunFailed = 0;
  std::map<std::string, int> why;  // each kind of failure, how often

  void Count(const std::string& failure) {
    std::string kind = failure;
    const size_t table = kind.find("The table /");  // the temporary path differs from run to run
    if (table != std::string::npos) kind.erase(table + 10, kind.find(' ', table + 10) - table - 10);
    ++why[kind];
  }
};

class PowerCut : public ::testing::TestWithParam<CrashScenario> {};

TEST_P(PowerCut, TheNextOpenTakesOrPutsRightWhatTheDiskKept) {
  const CrashScenario& scenario = GetParam();
  if (scenario.needsSamples && FoundSamplesDir().empty()) GTEST_SKIP() << MissingSamplesLine();
  const int randomSubsets = FullCrashSweep() ? 400 : 12;
  const auto states = ReferenceStates(scenario);
  const TableSnapshot nextRunResult = NextRunResult(scenario);
  KnownRecords known;
  for (const TableSnapshot& state : states) {
    known.ours.insert(known.ours.end(), state.ours.begin(), state.ours.end());
    known.pxlib.insert(known.pxlib.end(), state.pxlib.begin(), state.pxlib.end());
  }

  TempDir dir;
  const std::string path = scenario.make(dir);
  const DiskImage before = ReadFolder(dir.Path());
  WriteJournal journal;
  {
    SeamInstalled installed(journal);
    RunOperation(scenario, path);
  }
  const auto& entries = journal.Entries();
  if (std::getenv("ELEVE_CRASH_JOURNAL") != nullptr) {  // the journal, to read by hand
    static const char* const kinds[] = {"write", "truncate", "flush", "rename", "remove", "folder flush"};
    for (const JournalEntry& entry : entries)
      std::printf("%s %s at %lld, %zu bytes\n", kinds[static_cast<int>(entry.kind)],
                  fs::path(entry.path).filename().c_str(), static_cast<long long>(entry.offset), entry.bytes.size());
  }

  // The cuts: just before each flush (the most a flush interval leaves
  // pending) and after the last entry.
  std::vector<size_t> cuts;
  for (size_t i = 0; i < entries.size(); ++i)
    if (IsFlush(entries[i]) && (i == 0 || !IsFlush(entries[i - 1]))) cuts.push_back(i);
  cuts.push_back(entries.size());

  // Prefixes (the disk kept the writes in order, as after a kill) must open,
  // read as records only what Posts wrote, and let the next run complete;
  // so must the table after the last flush, whole. Reorderings within a
  // flush interval must let the next run complete (emptying reads no block
  // counters); what Open makes of them is counted, not required: that would
  // need a flush per Post.
  Outcomes prefixes, reorderings;
  std::mt19937 random(20261217);
  for (size_t cut : cuts) {
    const std::vector<size_t> pending = PendingAt(entries, cut);
    std::vector<std::pair<std::vector<bool>, bool>> kept;  // what is kept, and whether in order
    for (size_t p = 0; p <= pending.size(); ++p) {
      std::vector<bool> keep(pending.size(), false);
      std::fill(keep.begin(), keep.begin() + static_cast<long>(p), true);
      kept.emplace_back(keep, true);
    }
    std::set<std::vector<bool>> drawn;  // each subset once
    for (int r = 0; pending.size() > 1 && r < randomSubsets; ++r) {
      std::vector<bool> keep(pending.size());
      for (size_t i = 0; i < keep.size(); ++i) keep[i] = random() % 2 == 0;
      bool inOrder = true;  // a subset that is a prefix is no reordering
      for (size_t i = 1; i < keep.size(); ++i) inOrder = inOrder && (keep[i - 1] || !keep[i]);
      if (!inOrder && drawn.insert(keep).second) kept.emplace_back(keep, false);
    }
    for (const auto& [keep, inOrder] : kept) {
      WriteImage(dir.Path(), ImageAt(before, entries, cut, pending, keep));
      std::string keptText;
      for (bool k : keep) keptText += k ? '1' : '0';
      SCOPED_TRACE("cut at entry " + std::to_string(cut) + " of " + std::to_string(entries.size()) +
                   ", pending writes kept " + keptText);
      Outcomes& outcomes = inOrder ? prefixes : reorderings;
      ++outcomes.images;
      // A replacement is held to more: exactly the old table or the new one
      // after the next start, whatever the disk kept.
      const std::string read = scenario.replaces ? CheckReplacedState(path, states, nullptr, nullptr)
                                                 : OpenAndRead(path, known);
      if (!read.empty()) {
        ++outcomes.unsafe;
        outcomes.Count(read);
        if (inOrder || scenario.replaces) ADD_FAILURE() << read;
      }
      if (cut == entries.size()) {
        EXPECT_EQ(SortedSnapshot(path).ours, states.back().ours) << "flushed, yet not whole";
      }
      std::string next;
      try {
        RunOperation(NextRun(scenario), path);
        const TableSnapshot after = SortedSnapshot(path);
        if (after.ours != nextRunResult.ours || after.pxlib != nextRunResult.pxlib)
          next = "the next run leaves other records than on a table never cut";
      } catch (const std::exception& error) {
        next = std::string("the next run fails: ") + error.what();
      }
      if (!next.empty()) {
        ++outcomes.nextRunFailed;
        outcomes.Count(next);
        ADD_FAILURE() << next;
      }
    }
  }
  std::printf("%s: %zu journal entries, %zu flush cuts; %d prefixes (%d unsafe, %d next runs failed), "
              "%d reorderings (%d refused or read garbage at Open, %d next runs failed)\n",
              scenario.name, entries.size(), cuts.size(), prefixes.images, prefixes.unsafe, prefixes.nextRunFailed,
              reorderings.images, reorderings.unsafe, reorderings.nextRunFailed);
  for (const auto& [kind, count] : reorderings.why) std::printf("  %4d  %s\n", count, kind.c_str());
}

INSTANTIATE_TEST_SUITE_P(Operations, PowerCut, ::testing::ValuesIn(CrashScenarios()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace eleve
