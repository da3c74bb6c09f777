#include "ConsoleView.h"

#include "OldSourceNote.h"

namespace eleve {

namespace {

constexpr int kBarWidth = 30;
constexpr int kRestoreMarkWidth = 6;
const char* const kRestoring = "استرجاع قاعدة البيانات من النسخة الاحتياطية";

}  // namespace

ConsoleView::ConsoleView(const CommandLine& line, const std::atomic<bool>& stopRequested,
                         std::FILE* out, bool drawBar)
    : line_(line), stopRequested_(stopRequested), out_(out), drawBar_(drawBar) {}

void ConsoleView::ShowMessage(const std::string& Title, const std::string& FotmTitle,
                              const std::string& Info) {
  FinishBar();
  messageShown_ = true;
  std::fprintf(out_, "%s\n%s\n%s\n", FotmTitle.c_str(), Title.c_str(), Info.c_str());
  std::fflush(out_);
}

void ConsoleView::SetStatusText(const std::string& text) {
  status_ = text;
  if (drawBar_) {
    DrawBar();
  } else {
    std::fprintf(out_, "%s\n", text.c_str());
    std::fflush(out_);
  }
}

void ConsoleView::SetProgressMax(int maximum) {
  // The run sets the maximum once, at its start: the count starts again.
  maximum_ = maximum;
  stepped_ = 0;
}

void ConsoleView::SetProgressPosition(int position) {
  // The run moves the bar back to 0 when it has finished; the console line
  // keeps the count of students written instead, which is what a reader of
  // the last line wants to see.
  if (position > 0) stepped_ = position;
}

void ConsoleView::StepProgress() {
  ++stepped_;
  if (drawBar_) DrawBar();
}

void ConsoleView::ProcessPendingEvents() {
  if (stopRequested_.load()) throw RunInterrupted();
}

void ConsoleView::SourceRestoring(int linesReported) {
  if (!drawBar_) {
    if (linesReported == 0) {
      std::fprintf(out_, "%s\n", kRestoring);
      std::fflush(out_);
    }
    return;
  }
  // How long the restore takes is not known beforehand: a mark runs along
  // the bar, one place for each line the restore reports.
  const int span = kBarWidth - kRestoreMarkWidth + 1;
  const int at = linesReported % (2 * span - 2 > 0 ? 2 * span - 2 : 1);
  const int start = at < span ? at : 2 * span - 2 - at;
  std::string bar(static_cast<std::size_t>(kBarWidth), '.');
  bar.replace(static_cast<std::size_t>(start), kRestoreMarkWidth, kRestoreMarkWidth, '#');
  std::fprintf(out_, "\r[%s] %s\033[K", bar.c_str(), kRestoring);
  std::fflush(out_);
  barOpen_ = true;
}

void ConsoleView::SourceNotOpened() {
  if (const std::optional<std::string> note = OldSourceNote(line_.source)) {
    std::fprintf(out_, "%s\n", note->c_str());
    std::fflush(out_);
  }
}

void ConsoleView::SourceEngineBlocked(const std::string& lockFolder) {
  std::fprintf(out_, "%s\n",
               ("محرك قواعد البيانات ينتظر ملفات القفل في " + lockFolder +
                " ولا يجيب: قد تحجزها عملية أوقفت أو علقت. أغلق كل برنامج يستعمل المحرك، فإن بقي الانتظار فاحذف هذا المجلد")
                   .c_str());
  std::fflush(out_);
}

void ConsoleView::DrawBar() {
  // One line redrawn in place: the bar, the students written and the status.
  const int shown = stepped_ > maximum_ ? maximum_ : stepped_;
  const int filled = maximum_ > 0 ? shown * kBarWidth / maximum_ : 0;
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(kBarWidth - filled), '.');
  std::fprintf(out_, "\r[%s] %d/%d  %s\033[K", bar.c_str(), shown, maximum_, status_.c_str());
  std::fflush(out_);
  barOpen_ = true;
}

void ConsoleView::FinishBar() {
  if (!barOpen_) return;
  std::fputc('\n', out_);
  std::fflush(out_);
  barOpen_ = false;
}

}  // namespace eleve
