// Drives the Windows window through the states the screenshots show, for
// scripts/windows-screenshots.sh: at start, the message dialog with message
// A, during a run, after it, the transfer report of a school with
// something to fix, and the login dialog. At each state it asks the script for a picture by
// writing <folder>/<name>.request (the window's rectangle on the desktop)
// and goes on handling its messages until the script has removed the file.
//
//   eleve-window-screenshots.exe <folder>

#include <windows.h>
#include <commctrl.h>

#include <iostream>
#include <string>
#include <vector>

#include "FormControls.h"
#include "LoginDialog.h"
#include "NearMissSchool.h"
#include "RunTestSupport.h"
#include "SampleTarget.h"
#include "TempDir.h"
#include "Unit1.h"
#include "Unit3.h"
#include "WinHandles.h"
#include "WindowTestSupport.h"
#include "platform/windows/WideText.h"

namespace eleve::win {

namespace {

constexpr int kClasses = 5;
constexpr int kStudentsPerClass = 80;

// A school of five classes of eighty students: a run long enough to be seen.
void WriteSchool(const std::string& path) {
  SourceFixture source(path);
  source.AddLevel({"رياضيات"});
  const std::vector<std::string> subjects(13, "فلسفة");
  for (int c = 1; c <= kClasses; ++c) source.AddClass(c, 19 + c, "4م" + std::to_string(c), subjects);
  for (int id = 1; id <= kClasses * kStudentsPerClass; ++id)
    source.AddStudent(PlainStudent(id, id, 20 + (id - 1) / kStudentsPerClass));
}

class Driver {
 public:
  explicit Driver(std::string folder) : folder_(std::move(folder)) {}

  // Asks for a picture of hwnd and waits until it has been taken.
  void Capture(const std::string& name, HWND hwnd) {
    test::SettleInput();
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    test::SettleInput();
    RECT r{};
    GetWindowRect(hwnd, &r);
    const std::wstring wide = platform::WideFromUtf8(folder_ + "\\" + name + ".request");
    // Written beside it, then renamed: the script never reads half a request.
    const std::wstring part = wide + L".part";
    const std::string line = std::to_string(r.left) + ' ' + std::to_string(r.top) + ' ' +
                             std::to_string(r.right - r.left) + ' ' + std::to_string(r.bottom - r.top) + '\n';
    const HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
    MoveFileExW(part.c_str(), wide.c_str(), MOVEFILE_REPLACE_EXISTING);
    if (!test::HandleMessagesUntil([&] { return GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES; },
                                   120000))
      std::cerr << "no picture taken for " << name << "\n";
  }

 private:
  std::string folder_;
};

int Run(const std::string& folder) {
  Driver driver(folder);
  TempDir dir;
  const std::string source = dir.File("data.ib");
  const std::string target = dir.File("ELEVE.DB");
  WriteSchool(source);
  WriteSampleTarget(target, SampleTargetOptions{});

  {
    TForm2 form;
    TDlgs dlgs(form.Handle());
    form.SetDlgs(&dlgs);
    form.ShowFirstTime(SW_SHOWNORMAL);
    driver.Capture("windows-main-start", form.Handle());

    // Message A: no target named.
    SetWindowTextUtf8(form.EdtEtbCode, "12345");
    SetWindowTextUtf8(form.EdtPed->Handle(), source);
    SetWindowTextUtf8(form.EdtOrient->Handle(), "");
    bool captured = false;
    {
      test::RepeatingTimer watch(50, [&] {
        if (captured || !dlgs.Showing()) return;
        captured = true;
        driver.Capture("windows-dialog-message-a", dlgs.Handle());
        SendMessageW(dlgs.BtnNo->Handle(), BM_CLICK, 0, 0);
      });
      SendMessageW(form.RzBitBtn1->Handle(), BM_CLICK, 0, 0);
    }

    // A whole run, pictured half way and at its end.
    SetWindowTextUtf8(form.EdtOrient->Handle(), target);
    captured = false;
    {
      test::RepeatingTimer watch(20, [&] {
        const int position = static_cast<int>(SendMessageW(form.ProgressBar1, PBM_GETPOS, 0, 0));
        if (captured || !form.StartRequestRunning() || position < kClasses * kStudentsPerClass / 2) return;
        captured = true;
        driver.Capture("windows-main-running", form.Handle());
      });
      SendMessageW(form.RzBitBtn1->Handle(), BM_CLICK, 0, 0);
    }
    driver.Capture("windows-main-finished", form.Handle());
    DestroyWindow(form.Handle());
  }

  // The report of the near-miss school.
  const std::string nearMiss = dir.File("near-miss.ib");
  {
    SourceFixture school(nearMiss);
    WriteNearMissSchool(school);
  }
  const std::string nearMissTarget = dir.File("near-miss-ELEVE.DB");
  WriteStudentTable(nearMissTarget);
  {
    TForm2 form;
    TDlgs dlgs(form.Handle());
    form.SetDlgs(&dlgs);
    form.ShowFirstTime(SW_SHOWNORMAL);
    SetWindowTextUtf8(form.EdtEtbCode, "12345");
    SetWindowTextUtf8(form.EdtPed->Handle(), nearMiss);
    SetWindowTextUtf8(form.EdtOrient->Handle(), nearMissTarget);
    SendMessageW(form.RzBitBtn1->Handle(), BM_CLICK, 0, 0);
    if (form.TransferReport() == nullptr) {
      std::cerr << "the near-miss school opened no report\n";
      return 1;
    }
    driver.Capture("windows-report-window", form.TransferReport()->Handle());

    // The login dialog as it opens when the server refuses the login, with a
    // password typed (masked) and the remember box offered.
    // The first main window's end asked the program to end: not this one,
    // whose dialog would otherwise close as soon as it opened.
    MSG ended{};
    while (PeekMessageW(&ended, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    LoginDialog login(form.Handle(), true);
    bool shown = false;
    {
      test::RepeatingTimer watch(50, [&] {
        if (shown || !login.Showing() || GetForegroundWindow() != login.Handle()) return;
        shown = true;
        test::TypeText("masked-text");
        test::SettleInput();
        driver.Capture("windows-login-dialog", login.Handle());
        SendMessageW(login.BtnCancel->Handle(), BM_CLICK, 0, 0);
      });
      login.Ask("SYSDBA");
    }
    DestroyWindow(form.Handle());
  }
  MSG quit{};
  while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  return 0;
}

}  // namespace

}  // namespace eleve::win

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: eleve-window-screenshots <folder>\n";
    return 2;
  }
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  eleve::win::ComApartment com;
  try {
    return eleve::win::Run(argv[1]);
  } catch (const std::exception& failure) {
    std::cerr << failure.what() << "\n";
    return 1;
  }
}
