#include "ConsoleView.h"

namespace {

constexpr int kBarWidth = 30;

}  // namespace

ConsoleView::ConsoleView(const CommandLine& line, const std::atomic<bool>& stopRequested,
                         std::FILE* out, bool drawBar)
    : line_(line), stop_requested_(stopRequested), out_(out), draw_bar_(drawBar) {}

void ConsoleView::ShowMessage(const std::string& Title, const std::string& FotmTitle,
                              const std::string& Info) {
  FinishBar();
  message_shown_ = true;
  std::fprintf(out_, "%s\n%s\n%s\n", FotmTitle.c_str(), Title.c_str(), Info.c_str());
  std::fflush(out_);
}

void ConsoleView::SetStatusText(const std::string& text) {
  status_ = text;
  if (draw_bar_) {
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
  if (draw_bar_) DrawBar();
}

void ConsoleView::ProcessPendingEvents() {
  if (stop_requested_.load()) throw RunInterrupted();
}

void ConsoleView::DrawBar() {
  // One line redrawn in place: the bar, the students written and the status.
  const int shown = stepped_ > maximum_ ? maximum_ : stepped_;
  const int filled = maximum_ > 0 ? shown * kBarWidth / maximum_ : 0;
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(kBarWidth - filled), '.');
  std::fprintf(out_, "\r[%s] %d/%d  %s\033[K", bar.c_str(), shown, maximum_, status_.c_str());
  std::fflush(out_);
  bar_open_ = true;
}

void ConsoleView::FinishBar() {
  if (!bar_open_) return;
  std::fputc('\n', out_);
  std::fflush(out_);
  bar_open_ = false;
}
