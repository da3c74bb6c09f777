#include "ConsoleView.h"

#include "OldSourceNote.h"
#include "platform/Console.h"
#include "platform/SecretInput.h"

namespace eleve {

namespace {

constexpr int kBarWidth = 30;
constexpr int kRestoreMarkWidth = 6;
const char* const kRestoring = "استرجاع قاعدة البيانات من النسخة الاحتياطية";
const char* const kPasswordPrompt = "رفض الخادم الدخول. أدخل كلمة مرور قاعدة المعطيات للمستخدم ";
const char* const kLoginFromEnvironment =
    "اسم المستخدم وكلمة المرور لقاعدة المعطيات يؤخذان من متغيري البيئة ISC_USER و ISC_PASSWORD";

}  // namespace

ConsoleView::ConsoleView(const CommandLine& line, const std::atomic<bool>& stopRequested,
                         std::FILE* out, bool drawBar, bool clearsLineEnd)
    : line_(line), stopRequested_(stopRequested), out_(out), drawBar_(drawBar), clearsLineEnd_(clearsLineEnd) {}

void ConsoleView::ShowMessage(const std::string& Title, const std::string& FotmTitle,
                              const std::string& Info) {
  FinishBar();
  messageShown_ = true;
  Write(FotmTitle + "\n" + Title + "\n" + Info + "\n");
}

void ConsoleView::SetStatusText(const std::string& text) {
  status_ = text;
  if (drawBar_) {
    DrawBar();
  } else {
    Write(text + "\n");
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
      Write(std::string(kRestoring) + "\n");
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
  DrawLine("[" + bar + "] " + kRestoring);
}

void ConsoleView::SourceNotOpened() {
  if (const std::optional<std::string> note = OldSourceNote(line_.source)) {
    Write(*note + "\n");
  }
}

void ConsoleView::ClientLibraryMissing(const std::string& tried) {
  Write("لا توجد مكتبة زبون قاعدة البيانات (fbclient.dll أو gds32.dll لبرنامج InterBase أو Firebird) حيث بحثت عنها: " +
        tried + "\n");
}

void ConsoleView::SourceEngineBlocked(const std::string& lockFolder) {
  Write("محرك قواعد البيانات ينتظر ملفات القفل في " + lockFolder +
        " ولا يجيب: قد تحجزها عملية أوقفت أو علقت. أغلق كل برنامج يستعمل المحرك، فإن بقي الانتظار فاحذف هذا المجلد\n");
}

void ConsoleView::SourceHeldElsewhere() {
  Write("برنامج آخر يفتح قاعدة البيانات هذه الآن (نقل آخر أو خادم قاعدة البيانات)، فلم يكتب شيء: أعد النقل بعد أن "
        "ينتهي\n");
}

void ConsoleView::TargetFolderNotWritable(const std::string& folder) {
  Write("لا أستطيع إنشاء ملف في المجلد " + folder +
        " حيث يكتب البرنامج الجدول الجديد قبل أن يضعه مكان القديم: امنح المستخدم حق الكتابة فيه\n");
}

void ConsoleView::TargetHeldElsewhere(const std::string& file, const std::string& why) {
  Write("الملف " + file + " مفتوح في برنامج آخر (برنامج تسيير التوجيه مثلا) ولم يتغير الجدول: أغلق ذلك البرنامج ثم أعد المحاولة (" +
        why + ")\n");
}

void ConsoleView::DrawBar() {
  // One line redrawn in place: the bar, the students written and the status.
  const int shown = stepped_ > maximum_ ? maximum_ : stepped_;
  const int filled = maximum_ > 0 ? shown * kBarWidth / maximum_ : 0;
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(kBarWidth - filled), '.');
  DrawLine("[" + bar + "] " + std::to_string(shown) + "/" + std::to_string(maximum_) + "  " + status_);
}

void ConsoleView::DrawLine(const std::string& text) {
  // Characters, not bytes: each UTF-8 sequence counts once.
  size_t length = 0;
  for (const char c : text) length += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  std::string line = "\r" + text;
  if (clearsLineEnd_) line += "\033[K";
  else if (barOpen_ && lineLength_ > length) line.append(lineLength_ - length, ' ');
  Write(line);
  lineLength_ = length;
  barOpen_ = true;
}

void ConsoleView::FinishBar() {
  if (!barOpen_) return;
  Write("\n");
  barOpen_ = false;
  lineLength_ = 0;
}

void ConsoleView::Write(const std::string& text) {
  platform::WriteText(out_, text);
  std::fflush(out_);
}

std::optional<SourceLogin> ConsoleView::AskSourceLogin(const std::string& userName, bool again) {
  if (again || !platform::IsTerminal(stdin)) return std::nullopt;
  FinishBar();
  std::optional<std::string> password =
      platform::ReadHiddenLine(stdin, [&] { Write(std::string(kPasswordPrompt) + userName + ": "); });
  // The line end typed was not echoed either.
  Write("\n");
  if (!password) return std::nullopt;
  SourceLogin login(userName, std::move(*password));
  WipeText(*password);
  return login;
}

void ConsoleView::SourceLoginRefused() { Write(std::string(kLoginFromEnvironment) + "\n"); }

}  // namespace eleve
