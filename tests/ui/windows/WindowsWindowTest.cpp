// The Windows window on the system's own controls, driving real runs on a
// real pedagogy database and student table: its size and anchors, a run
// typed on the keyboard alone, messages A to D in the message dialog, the
// transfer report for a school with unrecognised subject names, and a close
// during a run.

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ChildPlacement.h"
#include "common/DataError.h"
#include "DialogForm.h"
#include "FormControls.h"
#include "FormScale.h"
#include "MainForm.h"
#include "NearMissSchool.h"
#include "paradox/ParadoxReader.h"
#include "platform/windows/WideText.h"
#include "ReportForm.h"
#include "RunTestSupport.h"
#include "SampleTarget.h"
#include "TempDir.h"
#include "Unit1.h"
#include "Unit3.h"
#include "WindowTestSupport.h"

namespace eleve::win {

namespace {

using test::HandleMessagesUntil;
using test::PressKey;
using test::RepeatingTimer;
using test::TypeText;

// A school of three classes (the second without students) and students
// students, the first three in the first class.
void WriteSchool(const std::string& path, int students = 5) {
  SourceFixture source(path);
  source.AddLevel({"رياضيات"});
  const std::vector<std::string> subjects(13, "فلسفة");
  source.AddClass(1, 20, "4م1", subjects);
  source.AddClass(2, 21, "4م2", subjects);
  source.AddClass(3, 22, "4م3", subjects);
  for (int id = 1; id <= students; ++id) source.AddStudent(PlainStudent(id, id, id <= 3 ? 20 : 22));
}

std::vector<std::string> Codes(const std::string& table) {
  std::vector<std::string> codes;
  for (const ParadoxRow& row : ParadoxReader(table).ReadRows()) codes.push_back(row.Text("CODE_E").value_or(""));
  return codes;
}

RECT Rect(int left, int top, int width, int height) { return RECT{left, top, left + width, top + height}; }

::testing::AssertionResult SameRect(const RECT& expected, const RECT& actual) {
  if (EqualRect(&expected, &actual)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected " << expected.left << "," << expected.top << " "
                                       << expected.right - expected.left << "x" << expected.bottom - expected.top
                                       << ", got " << actual.left << "," << actual.top << " "
                                       << actual.right - actual.left << "x" << actual.bottom - actual.top;
}

// The main window with its message dialog, shown and active, on files in a
// fresh folder.
class WindowsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form.SetDlgs(&dlgs);
    form.ShowFirstTime(SW_SHOWNORMAL);
    ASSERT_TRUE(HandleMessagesUntil([&] { return GetForegroundWindow() == form.Handle(); }));
    test::SettleInput();
  }
  void TearDown() override {
    // A closed main window asks the program to end: not this test program.
    MSG quit{};
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
  void UsePaths(const std::string& sourcePath, const std::string& targetPath) {
    SetWindowTextUtf8(form.EdtPed->Handle(), sourcePath);
    SetWindowTextUtf8(form.EdtOrient->Handle(), targetPath);
  }
  std::string Status() const { return WindowText(form.LabProgress); }
  int Position() const { return static_cast<int>(SendMessageW(form.ProgressBar1, PBM_GETPOS, 0, 0)); }

  TempDir dir;
  std::string source = dir.File("data.ib");
  std::string target = dir.File("ELEVE.DB");
  TForm2 form;
  TDlgs dlgs{form.Handle()};
};

TEST_F(WindowsWindowTest, OpensWithTheDescribedClientAreaAndKeepsItsAnchorsWhenWidened) {
  RECT client{};
  GetClientRect(form.Handle(), &client);
  EXPECT_EQ(client.right, Scaled(kMainForm.clientWidth));
  EXPECT_EQ(client.bottom, Scaled(kMainForm.clientHeight));
  EXPECT_EQ(form.Caption(), kMainForm.caption);
  EXPECT_TRUE(GetWindowLongPtrW(form.Handle(), GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
  EXPECT_EQ(GetFocus(), form.EdtEtbCode);
  // The initial texts, and Start enabled.
  EXPECT_EQ(WindowText(form.EdtEtbCode), "00000");
  EXPECT_EQ(WindowText(form.EdtPed->Handle()), "C:\\KORVAN3\\data.ib");
  EXPECT_EQ(WindowText(form.EdtOrient->Handle()), "C:\\BD_VUVO\\ELEVE.DB");
  EXPECT_EQ(Status(), kMainForm.LabProgress.text);
  EXPECT_TRUE(IsWindowEnabled(form.RzBitBtn1->Handle()));
  // Laid out right to left, as the system's bar fills from the right.
  EXPECT_TRUE(GetWindowLongPtrW(form.ProgressBar1, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
  // The boxes stand where the description puts them, on screen from the left.
  EXPECT_TRUE(SameRect(ScaledRect(kMainForm.EdtEtbCode.box), ChildRect(form.Handle(), form.EdtEtbCode)));
  EXPECT_TRUE(SameRect(ScaledRect(kMainForm.EdtOrient.box), ChildRect(form.Handle(), form.EdtOrient->Handle())));
  // The folder button at the left end of its box.
  const RECT box = ChildRect(form.Handle(), form.EdtPed->Handle());
  const RECT button = ChildRect(form.Handle(), form.EdtPed->Button());
  EXPECT_LE(button.left - box.left, 2);
  EXPECT_EQ(button.right - button.left, Scaled(kMainForm.folderButtonWidth));
  // The status label keeps its right edge, whatever its text.
  EXPECT_EQ(ChildRect(form.Handle(), form.LabProgress).right, Scaled(kMainForm.LabProgress.box.left + kMainForm.LabProgress.box.width));

  // Wider by 100 pixels: the boxes widen, the buttons keep their places from
  // the left edge and the bottom strip, the right-anchored labels move.
  const RECT startBefore = ChildRect(form.Handle(), form.RzBitBtn1->Handle());
  RECT outer{};
  GetWindowRect(form.Handle(), &outer);
  SetWindowPos(form.Handle(), nullptr, 0, 0, outer.right - outer.left + 100, outer.bottom - outer.top + 40,
               SWP_NOMOVE | SWP_NOZORDER);
  test::SettleInput();
  RECT code = ScaledRect(kMainForm.EdtEtbCode.box);
  code.right += 100;
  EXPECT_TRUE(SameRect(code, ChildRect(form.Handle(), form.EdtEtbCode)));
  RECT start = startBefore;
  OffsetRect(&start, 0, 40);
  EXPECT_TRUE(SameRect(start, ChildRect(form.Handle(), form.RzBitBtn1->Handle())));
  EXPECT_EQ(ChildRect(form.Handle(), form.Label1).right,
            Scaled(kMainForm.Label1.box.left + kMainForm.Label1.box.width) + 100);

  // Not smaller than the smallest outer size.
  SetWindowPos(form.Handle(), nullptr, 0, 0, 50, 50, SWP_NOMOVE | SWP_NOZORDER);
  test::SettleInput();
  GetWindowRect(form.Handle(), &outer);
  EXPECT_EQ(outer.right - outer.left, Scaled(kMainForm.minOuterWidth));
  EXPECT_EQ(outer.bottom - outer.top, Scaled(kMainForm.minOuterHeight));
}

TEST_F(WindowsWindowTest, ARunTypedOnTheKeyboardAloneWritesEveryStudent) {
  WriteSchool(source);
  WriteSampleTarget(target, SampleTargetOptions{});
  // The school code has the focus, its text selected: typing replaces it.
  ASSERT_EQ(GetFocus(), form.EdtEtbCode);
  TypeText("12345");
  PressKey(VK_RETURN);  // Enter moves on, its text selected
  ASSERT_EQ(GetFocus(), form.EdtPed->Handle());
  TypeText(source);
  PressKey(VK_RETURN);
  ASSERT_EQ(GetFocus(), form.EdtOrient->Handle());
  TypeText(target);
  PressKey(VK_RETURN);
  ASSERT_EQ(GetFocus(), form.RzBitBtn1->Handle());
  EXPECT_EQ(WindowText(form.EdtEtbCode), "12345");
  EXPECT_EQ(WindowText(form.EdtPed->Handle()), source);
  EXPECT_EQ(WindowText(form.EdtOrient->Handle()), target);

  std::vector<std::string> statuses;
  int highest = 0;
  RepeatingTimer watch(1, [&] {
    if (statuses.empty() || statuses.back() != Status()) statuses.push_back(Status());
    highest = std::max(highest, Position());
    EXPECT_FALSE(IsWindowEnabled(form.RzBitBtn1->Handle()));
  });
  PressKey(VK_RETURN);  // Enter on Start presses it
  ASSERT_TRUE(HandleMessagesUntil([&] { return Status() == kFinished; }));

  EXPECT_EQ(Codes(target), (std::vector<std::string>{"123450001", "123450002", "123450003", "123450004",
                                                     "123450005"}));
  EXPECT_EQ(form.IndexEtu, 5);
  // Kept for pxlib, a reader that is not ours, to check on Linux afterwards.
  if (const char* kept = std::getenv("ELEVE_WINDOW_RUN_TABLE"); kept != nullptr && *kept != '\0')
    EXPECT_TRUE(CopyFileW(platform::WideFromUtf8(target).c_str(), platform::WideFromUtf8(kept).c_str(), FALSE));
  EXPECT_EQ(Position(), 0);
  EXPECT_FALSE(IsWindowEnabled(form.RzBitBtn1->Handle()));
  EXPECT_EQ(ChildRect(form.Handle(), form.LabProgress).right,
            Scaled(kMainForm.LabProgress.box.left + kMainForm.LabProgress.box.width));
  // What the window showed while the run let messages through.
  if (!statuses.empty()) EXPECT_EQ(statuses.back().rfind(kClassStatus, 0) == 0 || statuses.back() == kFinished, true);
}

// The system's file-open dialog that stands over the main window, if any.
struct FileDialogSearch {
  HWND owner;
  HWND found;
};

// A window procedure's calling convention (stdcall on 32-bit Windows), which
// a lambda does not have.
BOOL CALLBACK FindFileDialog(HWND hwnd, LPARAM data) {
  auto* s = reinterpret_cast<FileDialogSearch*>(data);
  wchar_t kind[16] = {};
  GetClassNameW(hwnd, kind, 16);
  if (lstrcmpW(kind, L"#32770") == 0 && IsWindowVisible(hwnd) && GetWindow(hwnd, GW_OWNER) == s->owner) {
    s->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

HWND FileDialogOver(HWND owner) {
  FileDialogSearch search{owner, nullptr};
  EnumThreadWindows(GetCurrentThreadId(), FindFileDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A key straight into the system's queue, for a dialog whose own loop takes it.
void QueueKeys(const std::wstring& text, WORD last) {
  std::vector<INPUT> inputs;
  for (const wchar_t c : text) {
    for (const DWORD up : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
      INPUT input{};
      input.type = INPUT_KEYBOARD;
      input.ki.wScan = c;
      input.ki.dwFlags = KEYEVENTF_UNICODE | up;
      inputs.push_back(input);
    }
  }
  for (const DWORD up : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = last;
    input.ki.dwFlags = up;
    inputs.push_back(input);
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

TEST_F(WindowsWindowTest, F4AndTheFolderButtonsBrowseIntoTheirOwnBoxWithTheirFilters) {
  const std::string chosenName = "chosen.ib";  // need not exist
  const std::string before = WindowText(form.EdtOrient->Handle());
  // What each dialog showed: its first filter and the name it offered.
  struct Seen {
    std::string filter;
    std::string offered;
  };
  std::vector<Seen> seen;
  std::wstring typed;  // the name confirmed in the next dialog; empty: Escape
  bool busy = false;
  RepeatingTimer watch(50, [&] {
    const HWND dialog = FileDialogOver(form.Handle());
    if (busy || dialog == nullptr || seen.size() > 3) return;
    busy = true;
    Seen s;
    wchar_t text[MAX_PATH] = {};
    if (const HWND filters = GetDlgItem(dialog, 0x470)) {  // the filter list (cmb1)
      SendMessageW(filters, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
      s.filter = platform::Utf8FromWide(text);
    }
    HWND name = GetDlgItem(dialog, 0x47c);  // the file name (cmb13, or edt1)
    if (name == nullptr) name = GetDlgItem(dialog, 0x480);
    if (name != nullptr) s.offered = WindowText(name);
    seen.push_back(s);
    if (typed.empty()) {
      // Escape, into the dialog that has the keyboard.
      SetForegroundWindow(dialog);
      QueueKeys(L"", VK_ESCAPE);
    } else {
      // A name put into the dialog's name box and confirmed.
      if (name != nullptr) SetWindowTextW(name, typed.c_str());
      PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    }
    busy = false;
  });

  // F4 in the source box: a name confirmed in the dialog lands in that box only.
  typed = platform::WideFromUtf8(chosenName);
  SetFocus(form.EdtPed->Handle());
  PressKey(VK_F4);
  ASSERT_TRUE(HandleMessagesUntil([&] { return seen.size() == 1 && FileDialogOver(form.Handle()) == nullptr; }, 30000));
  // The full path of the name confirmed, in the folder the dialog showed.
  const std::string chosen = WindowText(form.EdtPed->Handle());
  EXPECT_EQ(chosen.size() > chosenName.size() + 3 ? chosen.substr(chosen.size() - chosenName.size() - 1) : "",
            "\\" + chosenName);
  EXPECT_EQ(chosen[1], ':') << chosen;
  EXPECT_EQ(WindowText(form.EdtOrient->Handle()), before);
  // F4 in the target box, cancelled: nothing changes.
  typed.clear();
  SetFocus(form.EdtOrient->Handle());
  PressKey(VK_F4);
  ASSERT_TRUE(HandleMessagesUntil([&] { return seen.size() == 2 && FileDialogOver(form.Handle()) == nullptr; }, 30000));
  EXPECT_EQ(WindowText(form.EdtOrient->Handle()), before);
  EXPECT_EQ(WindowText(form.EdtPed->Handle()), chosen);
  // The target box's folder button, clicked: its own filter, the last file offered.
  SendMessageW(form.EdtOrient->Button(), BM_CLICK, 0, 0);
  ASSERT_TRUE(HandleMessagesUntil([&] { return seen.size() == 3 && FileDialogOver(form.Handle()) == nullptr; }, 30000));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].filter, "*.Ib");
  EXPECT_EQ(seen[1].filter, "eleve.db");
  EXPECT_EQ(seen[2].filter, "eleve.db");
  EXPECT_EQ(seen[2].offered, chosenName);
  EXPECT_EQ(WindowText(form.EdtOrient->Handle()), before);
  // The box that asked keeps the focus.
  EXPECT_EQ(GetFocus(), form.EdtOrient->Handle());
}

TEST_F(WindowsWindowTest, MessagesAToDAppearInTheDialogWithTheirTextsAndMoveTheFocus) {
  WriteSampleTarget(target, SampleTargetOptions{});
  const std::string notATable = dir.File("notes.db");
  const std::string notADatabase = dir.File("notes.ib");
  for (const std::string& path : {notATable, notADatabase}) {
    HANDLE file = CreateFileW(platform::WideFromUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                              nullptr);
    DWORD written = 0;
    WriteFile(file, "this is not what the box names\n", 31, &written, nullptr);
    CloseHandle(file);
  }
  const std::string missing = dir.File("missing.ib");
  const struct {
    std::string target, source, message;
    HWND focus;  // after the message
    bool held = false;  // the table open elsewhere, shared for reading and writing
  } cases[] = {
      {"", missing, kMessageA, form.EdtOrient->Handle()},
      {dir.File("none.db"), missing, kMessageA, form.EdtOrient->Handle()},
      {target, missing, kMessageB, form.EdtPed->Handle()},
      {notATable, notADatabase, kMessageC, form.EdtOrient->Handle()},
      {target, notADatabase, kMessageD, form.RzBitBtn1->Handle()},
      // Before the source is looked at: message C, not D.
      {target, notADatabase, kMessageC, form.EdtOrient->Handle(), true},
  };
  for (const auto& c : cases) {
    UsePaths(c.source, c.target);
    // As the orientation program holds its table while it runs.
    struct Hold {
      HANDLE handle;
      ~Hold() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
      }
    } hold{c.held ? CreateFileW(platform::WideFromUtf8(c.target).c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr)
                  : INVALID_HANDLE_VALUE};
    if (c.held) ASSERT_NE(hold.handle, INVALID_HANDLE_VALUE);
    SetFocus(form.RzBitBtn1->Handle());
    std::vector<std::string> shown;
    bool escapeTried = false;
    RepeatingTimer watch(20, [&] {
      if (!dlgs.Showing() || GetForegroundWindow() != dlgs.Handle()) return;
      if (!escapeTried) {
        // No key is bound to cancel: Escape leaves the dialog open.
        escapeTried = true;
        PressKey(VK_ESCAPE);
        return;
      }
      if (!shown.empty()) return;
      shown.push_back("message:" + dlgs.Caption() + "|" + WindowText(dlgs.LabTitre) + "|" +
                      WindowText(dlgs.LabInfo));
      EXPECT_EQ(GetFocus(), dlgs.BtnNo->Handle());
      EXPECT_FALSE(IsWindowEnabled(form.Handle()));  // modal
      PressKey(VK_RETURN);  // Enter presses Close
    });
    PressKey(VK_RETURN);  // Start, by the keyboard
    ASSERT_TRUE(HandleMessagesUntil([&] { return !shown.empty() && !dlgs.Showing(); })) << c.message;
    EXPECT_EQ(shown, std::vector<std::string>{c.message});
    EXPECT_FALSE(IsWindowVisible(dlgs.Handle()));
    EXPECT_TRUE(IsWindowEnabled(form.Handle()));
    EXPECT_EQ(GetFocus(), c.focus) << c.message;
    EXPECT_TRUE(IsWindowEnabled(form.RzBitBtn1->Handle()));
    EXPECT_EQ(Status(), kMainForm.LabProgress.text);
    EXPECT_EQ(Position(), 0);
  }
  // The dialog stands over the main window and is no bigger than described.
  RECT client{};
  GetClientRect(dlgs.Handle(), &client);
  EXPECT_EQ(client.right, Scaled(kDialogForm.clientWidth));
  EXPECT_EQ(client.bottom, Scaled(kDialogForm.clientHeight));
  EXPECT_EQ(GetWindow(dlgs.Handle(), GW_OWNER), form.Handle());
}

TEST_F(WindowsWindowTest, ASchoolWithUnrecognisedSubjectNamesOpensTheReportWindow) {
  {
    SourceFixture school(source);
    WriteNearMissSchool(school);
  }
  WriteStudentTable(target);
  UsePaths(source, target);
  SetWindowTextUtf8(form.EdtEtbCode, "12345");
  SetFocus(form.RzBitBtn1->Handle());
  PressKey(VK_RETURN);
  ASSERT_TRUE(HandleMessagesUntil([&] { return form.TransferReport() != nullptr; }));
  EXPECT_EQ(Status(), kFinished);

  ReportWindow& report = *form.TransferReport();
  EXPECT_TRUE(IsWindowVisible(report.Handle()));
  EXPECT_EQ(report.Caption(), kReportForm.caption);
  EXPECT_EQ(GetWindow(report.Handle(), GW_OWNER), form.Handle());
  EXPECT_TRUE(IsWindowEnabled(form.Handle()));  // not modal
  // The whole report, as the memo shows it, with each line ended the system's way.
  std::string shown = WindowText(report.MemReport);
  std::string withoutReturns;
  for (const char c : shown)
    if (c != '\r') withoutReturns += c;
  EXPECT_EQ(withoutReturns, report.Text());
  for (const std::string line : {std::string("- أسماء مواد غير معروفة: 2"),
                                 std::string("  «التربية  البدنية»: غير معروف؛ الأقرب: «التربية البدنية» (المادة 10)")})
    EXPECT_NE(report.Text().find("\n" + line), std::string::npos) << line << "\n" << report.Text();
  EXPECT_TRUE(GetWindowLongPtrW(report.MemReport, GWL_STYLE) & ES_READONLY);

  // Save writes the text as UTF-8; a folder that does not exist is reported.
  const std::string saved = dir.File("report.txt");
  report.SaveTo(saved);
  EXPECT_EQ(FileBytes(saved), report.Text());
  try {
    report.SaveTo(dir.File("missing\\report.txt"));
    ADD_FAILURE() << "saved into a missing folder";
  } catch (const DataError& failure) {
    EXPECT_EQ(std::string(failure.what()).rfind(kReportForm.saveFailed + dir.File("missing\\report.txt"), 0), 0u)
        << failure.what();
  }
  // Close hides it; the main window goes on.
  SendMessageW(report.BtnClose->Handle(), BM_CLICK, 0, 0);
  EXPECT_FALSE(IsWindowVisible(report.Handle()));
  EXPECT_TRUE(IsWindow(form.Handle()));
}

TEST_F(WindowsWindowTest, ACloseDuringARunLetsItFinishThenEndsTheProgramWithCodeZero) {
  constexpr int kStudents = 80;
  WriteSchool(source, kStudents);
  WriteSampleTarget(target, SampleTargetOptions{});
  UsePaths(source, target);
  SetWindowTextUtf8(form.EdtEtbCode, "12345");
  const HWND window = form.Handle();
  bool closeAsked = false;
  int positionAtClose = 0;
  bool stayedAfterClose = false;
  RepeatingTimer closer(1, [&] {
    if (!form.StartRequestRunning()) return;
    if (!closeAsked && Position() >= 2) {
      closeAsked = true;
      positionAtClose = Position();
      PostMessageW(window, WM_CLOSE, 0, 0);  // as the title bar's close button
    } else if (closeAsked && Position() > positionAtClose && IsWindowVisible(window)) {
      // The run went on, on screen, after the close was handled.
      stayedAfterClose = true;
    }
  });
  SetFocus(form.RzBitBtn1->Handle());
  PressKey(VK_RETURN);
  ASSERT_TRUE(HandleMessagesUntil([&] { return !IsWindow(window); }));
  EXPECT_TRUE(closeAsked);
  EXPECT_TRUE(stayedAfterClose);
  // Every student was written before the window went.
  EXPECT_EQ(Codes(target).size(), static_cast<size_t>(kStudents));
  // The program's end is asked, with exit code 0.
  MSG quit{};
  ASSERT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(quit.wParam, 0u);
  EXPECT_EQ(form.TransferReport(), nullptr);
}

}  // namespace

}  // namespace eleve::win
