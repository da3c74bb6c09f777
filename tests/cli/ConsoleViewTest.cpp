// The console face of the run: what reaches standard error, with and without
// a progress bar, and the stop between records.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ConsoleView.h"

namespace eleve {

namespace {

// What a console view writing into a temporary file wrote for what play
// did to it, its bar finished.
std::string Written(bool drawBar, const std::function<void(ConsoleView&)>& play, bool clearsLineEnd = true) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
  CommandLine line;
  std::atomic<bool> stop{false};
  ConsoleView view(line, stop, file.get(), drawBar, clearsLineEnd);
  play(view);
  view.FinishBar();
  std::fflush(file.get());
  std::rewind(file.get());
  std::string text;
  for (int c; (c = std::fgetc(file.get())) != EOF;) text.push_back(static_cast<char>(c));
  return text;
}

// Plays a short run on a console view and returns what was written.
std::string Played(bool drawBar) {
  return Written(drawBar, [](ConsoleView& view) {
    view.SetProgressPosition(0);
    view.SetProgressMax(4);
    view.SetStartEnabled(false);
    view.SetStatusText("معالجة الفوج التربوي 4م1");
    view.StepProgress();
    view.StepProgress();
    view.SetStatusText("معالجة الفوج التربوي 4م2");
    view.StepProgress();
    view.SetProgressPosition(0);
    view.SetStatusText("انتهت العملية");
  });
}

TEST(ConsoleView, WithoutATerminalEachStatusTextIsALine) {
  EXPECT_EQ(Played(false),
            "معالجة الفوج التربوي 4م1\nمعالجة الفوج التربوي 4م2\nانتهت العملية\n");
}

TEST(ConsoleView, OnATerminalOneBarLineShowsStudentsWrittenAndTheClass) {
  const std::string text = Played(true);
  // Each drawing starts at the line's beginning and clears what was there.
  const char* drawings[] = {
      "\r[..............................] 0/4  معالجة الفوج التربوي 4م1\033[K",
      "\r[#######.......................] 1/4  معالجة الفوج التربوي 4م1\033[K",
      "\r[###############...............] 2/4  معالجة الفوج التربوي 4م1\033[K",
      "\r[###############...............] 2/4  معالجة الفوج التربوي 4م2\033[K",
      "\r[######################........] 3/4  معالجة الفوج التربوي 4م2\033[K",
      // The run puts the bar back to 0 at the end; the line keeps the count.
      "\r[######################........] 3/4  انتهت العملية\033[K\n",
  };
  std::string expected;
  for (const char* d : drawings) expected += d;
  EXPECT_EQ(text, expected);
}

// A console that takes no escape sequences (Windows 7's) would print
// "\033[K" as "←[K": each drawing is padded with blanks instead, over as many
// characters as the last drawing showed, so that nothing of a longer status
// stays at the line's end.
TEST(ConsoleView, WithoutTheClearingEscapeTheBarLineIsPaddedOverTheLastOne) {
  const std::string text = Written(
      true,
      [](ConsoleView& view) {
        view.SetProgressMax(4);
        view.SetStatusText("معالجة الفوج التربوي 4م1");
        view.StepProgress();
        view.SetProgressPosition(0);
        view.SetStatusText("انتهت العملية");
      },
      false);
  EXPECT_EQ(text.find('\033'), std::string::npos) << text;
  const std::string first = "[..............................] 0/4  معالجة الفوج التربوي 4م1";
  const std::string second = "[#######.......................] 1/4  معالجة الفوج التربوي 4م1";
  const std::string last = "[#######.......................] 1/4  انتهت العملية";
  // "معالجة الفوج التربوي 4م1" is 24 characters, "انتهت العملية" 13.
  EXPECT_EQ(text, "\r" + first + "\r" + second + "\r" + last + std::string(24 - 13, ' ') + "\n");
}

TEST(ConsoleView, MessagesPrintCaptionMainTextAndHint) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
  CommandLine line;
  std::atomic<bool> stop{false};
  ConsoleView view(line, stop, file.get(), false);
  EXPECT_FALSE(view.MessageShown());
  view.ShowMessage("main", "caption", "hint");
  EXPECT_TRUE(view.MessageShown());
  std::rewind(file.get());
  char buffer[64] = {};
  const std::size_t got = std::fread(buffer, 1, sizeof buffer - 1, file.get());
  EXPECT_EQ(std::string(buffer, got), "caption\nmain\nhint\n");
}

TEST(ConsoleView, PendingEventsRaiseTheStopOnlyOnceASignalCame) {
  CommandLine line;
  std::atomic<bool> stop{false};
  ConsoleView view(line, stop, stderr, false);
  EXPECT_NO_THROW(view.ProcessPendingEvents());
  stop.store(true);
  EXPECT_THROW(view.ProcessPendingEvents(), RunInterrupted);
}

TEST(ConsoleView, TheBoxesAreTheCommandLinesOptions) {
  CommandLine line;
  line.source = "/s/data.ib";
  line.target = "/t/ELEVE.DB";
  line.schoolCode = "077";
  std::atomic<bool> stop{false};
  ConsoleView view(line, stop, stderr, false);
  EXPECT_EQ(view.GetSourcePath(), "/s/data.ib");
  EXPECT_EQ(view.GetTargetPath(), "/t/ELEVE.DB");
  EXPECT_EQ(view.GetSchoolCode(), "077");
}

// A backup being restored before the run: the reports it gives (0, then one
// per line of the restore), as written with and without a terminal.
std::string Restoring(bool drawBar, const std::vector<int>& reports) {
  return Written(drawBar, [&](ConsoleView& view) {
    for (int report : reports) view.SourceRestoring(report);
  });
}

TEST(ConsoleView, ARestoreIsOneStatusLineOrAMarkRunningAlongTheBar) {
  const std::string status = "استرجاع قاعدة البيانات من النسخة الاحتياطية";
  EXPECT_EQ(Restoring(false, {0, 1, 2, 3}), status + "\n");
  // The mark (six places) moves one place a line and turns back at the end.
  const std::string expected = "\r[######........................] " + status + "\033[K" +
                               "\r[.######.......................] " + status + "\033[K" +
                               "\r[........................######] " + status + "\033[K" +
                               "\r[.......................######.] " + status + "\033[K\n";
  EXPECT_EQ(Restoring(true, {0, 1, 24, 25}), expected);
}

}  // namespace

}  // namespace eleve
