#pragma once
// What the end-to-end tests of the run share: a view that records everything
// the run tells the window, a school written into a real pedagogy database,
// and a real target table read back after the run.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "paradox/ParadoxCreate.h"
#include "paradox/ParadoxReader.h"
#include "RunView.h"
#include "SourceFixture.h"
#include "TempDir.h"
#include "TransferRun.h"

namespace eleve {

// Records every call of the run, in order, as short texts:
// "message:<caption>|<main text>|<hint>", "focus:target", "focus:source",
// "status:<text>", "max:<n>", "position:<n>", "step", "start:<0|1>", "pending",
// "stop?" (the start request asking whether to stop before it writes).
class RecordingView : public RunView {
 public:
  std::string targetPath;
  std::string sourcePath;
  std::string schoolCode = "12345";
  std::vector<std::string> events;
  // Called from ProcessPendingEvents after it has been recorded.
  std::function<void()> onPending;

  int barMaximum = 0;
  int barPosition = 0;
  int highestPosition = 0;

  std::string GetTargetPath() override { return targetPath; }
  std::string GetSourcePath() override { return sourcePath; }
  std::string GetSchoolCode() override { return schoolCode; }
  void ShowMessage(const std::string& Title, const std::string& FotmTitle,
                   const std::string& Info) override {
    events.push_back("message:" + FotmTitle + "|" + Title + "|" + Info);
  }
  void FocusTargetPath() override { events.push_back("focus:target"); }
  void FocusSourcePath() override { events.push_back("focus:source"); }
  void SetStatusText(const std::string& text) override { events.push_back("status:" + text); }
  void SetProgressMax(int maximum) override {
    barMaximum = maximum;
    events.push_back("max:" + std::to_string(maximum));
  }
  void SetProgressPosition(int position) override {
    barPosition = position;
    events.push_back("position:" + std::to_string(position));
  }
  void StepProgress() override {
    ++barPosition;
    if (barPosition > highestPosition) highestPosition = barPosition;
    events.push_back("step");
  }
  void SetStartEnabled(bool enabled) override {
    events.push_back(std::string("start:") + (enabled ? "1" : "0"));
  }
  void ProcessPendingEvents() override {
    events.push_back("pending");
    if (onPending) onPending();
  }
  bool stop = false;
  bool StopRequested() override {
    events.push_back("stop?");
    return stop;
  }

  // The events that start with prefix, in order.
  std::vector<std::string> Only(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& e : events) {
      if (e.rfind(prefix, 0) == 0) found.push_back(e);
    }
    return found;
  }
};

// Texts the run shows, as the user reads them.
inline const std::string kClassStatus = "معالجة الفوج التربوي ";
inline const std::string kFinished = "انتهت العملية";
inline const std::string kMessageA =
    "message:ملف غير مجود|لا أستطيع الاتصال بقاعدة برنامج تسيير عملية التوجيه لأن الملف المحدد غير "
    "موجود|قم بتحديد مسار ملف صالح";
inline const std::string kMessageB =
    "message:ملف غير مجود|لا أستطيع الاتصال بقاعدة بيانات rorirodiz لأن الملف المحدد غير موجود|قم "
    "بتحديد مسار ملف صالح";
inline const std::string kMessageC =
    "message:ملف غير صالح|لا أستطيع الاتصال بقاعدة معطيات برنامج تسيير التوجيه لأن الملف المحدد غير "
    "صالح|قم بتحديد مسار ملف صالح";
inline const std::string kMessageD =
    "message:خطأ في الاتصال|لا أستطيع الاتصال بقاعدة بيانات rorirodiz |تأكد من أن محرك قواعد "
    "interbase مثبت على جهازك وأنه قيد التشغيل وذلك من لوحة التحكم";

// A student with only the keys set; the rest NULL, with an orient row.
inline SourceFixture::Student PlainStudent(int id, int inde, int indc) {
  SourceFixture::Student s;
  s.id = id;
  s.inde = inde;
  s.indc = indc;
  s.nom = "طالب" + std::to_string(id);
  return s;
}

// The 87 columns the run writes, as a student table of our own lays them out:
// texts alpha, class and the sibling counts short integers, the date of birth
// a date, every mark a number. Columns named in omit are left out.
std::vector<ParadoxFieldSpec> StudentColumns(const std::vector<std::string>& omit = {});

// A new student table (code page 1256) at path holding staleRows rows that
// a run must remove.
void WriteStudentTable(const std::string& path, const std::vector<std::string>& omit = {},
                       int staleRows = 3);

// The same student table, empty, with the columns named in asText made text
// columns (alpha, 30 wide): a school whose table keeps dates or marks as text.
void WriteStudentTableWithText(const std::string& path, const std::vector<std::string>& asText);

// The bytes of a file, to tell whether anything touched it.
std::string FileBytes(const std::string& path);

// A file's bytes and modification time (nanoseconds), to tell that nothing
// even opened it for writing and wrote the same bytes back.
struct FileState {
  std::string bytes;
  int64_t modifiedNs = -1;
  bool operator==(const FileState&) const = default;
};
FileState FileStateOf(const std::string& path);

// The rows of the target table, read back from the file.
std::vector<ParadoxRow> TargetRows(const std::string& path);

// A run over a database and a target table in a fresh folder: the database
// at data.ib (filled through Source()), the target ELEVE.DB, a student table
// of our own (or the sample program's table) holding stale rows.
class RunSetting {
 public:
  enum class Target { OwnTable, SampleTable };
  explicit RunSetting(Target target = Target::OwnTable, const std::vector<std::string>& omit = {});
  SourceFixture& Source() { return *source_; }
  // Ends the fixture's attachment, then runs the start request.
  void Start();
  // The start request on a run object of the test's own.
  void Start(TransferRun& run);
  // Ends the fixture's attachment, so that a run of the test's own can attach.
  void EndSource() { source_.reset(); }

  TempDir dir;
  std::string targetPath;
  std::string sourcePath;
  RecordingView view;

 private:
  std::optional<SourceFixture> source_;
};

}  // namespace eleve
