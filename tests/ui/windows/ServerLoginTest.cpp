// The window against a real Firebird server that asks for a password, as on
// a school's machine: the Linux server that with_local_firebird_server starts
// beside this program, reached through the test client at localhost:path.
// The login dialog opens when the server refuses the login, the run goes on
// with the password typed, a wrong one brings the dialog back emptied,
// Escape gives message D and leaves the table as it was, a remembered
// password is sealed with the system's data protection and serves the
// program's next start without a dialog, and one the server refuses is
// forgotten. Skipped outside the wrapper (scripts/windows.sh runs it there).

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FormControls.h"
#include "LoginDialog.h"
#include "LoginForm.h"
#include "MainForm.h"
#include "paradox/ParadoxReader.h"
#include "platform/windows/WideText.h"
#include "RememberedLogin.h"
#include "RunTestSupport.h"
#include "SourceFixture.h"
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

// Under qemu a login's key exchange and the run take seconds; a guard
// against a hang, not a measure of speed.
constexpr DWORD kLimit = 180000;

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The same Linux folder as wine's drive Z: (the whole Linux tree) shows it.
std::string WindowsPathOf(const std::string& linuxPath) {
  std::string path = "Z:" + linuxPath;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

std::vector<std::string> Codes(const std::string& table) {
  std::vector<std::string> codes;
  for (const ParadoxRow& row : ParadoxReader(table).ReadRows()) codes.push_back(row.Text("CODE_E").value_or(""));
  return codes;
}

// Where the window keeps the remembered login: the user's application data.
std::filesystem::path RememberedLoginFile() {
  const wchar_t* folder = _wgetenv(L"APPDATA");
  if (folder == nullptr) return {};
  return std::filesystem::path(folder) / "eleve-transfer" / "database-login.bin";
}

// What a dialog showed when it came to the front.
struct Seen {
  std::string caption, user, password;
  bool focusInPassword = false;
  bool rememberOffered = false;
  bool modal = false;
};

class WindowsServerLogin : public ::testing::Test {
 protected:
  void SetUp() override {
    serverFolder = Environment("ELEVE_TEST_SERVER_FOLDER");
    password = Environment("ELEVE_TEST_SERVER_PASSWORD");
    if (serverFolder.empty())
      GTEST_SKIP() << "needs a Firebird server beside it: scripts/windows.sh runs it in with_local_firebird_server";
    ASSERT_FALSE(password.empty()) << "the wrapper gave the server's folder without its password";
    ASSERT_TRUE(Environment("ISC_PASSWORD").empty()) << "a login in the environment would skip the dialog";
    ForgetRememberedLogin();
    // A school of three students in the server's folder, made with the
    // embedded engine, then read by the window through the server.
    const std::string name = std::string("school-") +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ib";
    {
      SourceFixture fixture(WindowsPathOf(serverFolder + "/" + name));
      fixture.AddLevel({"رياضيات"});
      fixture.AddClass(1, 20, "4م1", {"رياضيات"});
      for (int id = 1; id <= 3; ++id) fixture.AddStudent(PlainStudent(id, id, 20));
    }
    source = "localhost:" + serverFolder + "/" + name;
    WriteStudentTable(target);
    form.SetDlgs(&dlgs);
    form.ShowFirstTime(SW_SHOWNORMAL);
    ASSERT_TRUE(HandleMessagesUntil([&] { return GetForegroundWindow() == form.Handle(); }));
    test::SettleInput();
    SetWindowTextUtf8(form.EdtPed->Handle(), source);
    SetWindowTextUtf8(form.EdtOrient->Handle(), target);
    SetWindowTextUtf8(form.EdtEtbCode, "12345");
  }
  void TearDown() override {
    ForgetRememberedLogin();
    MSG quit{};
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }

  // Presses Start by the keyboard and acts on each modal window in turn as
  // it comes to the front: the login dialog (each time it opens) and the
  // message dialog; returns once the start request has returned.
  void Start(const std::vector<std::function<void(HWND)>>& actions) {
    size_t done = 0;
    HWND last = nullptr;
    // The same login dialog opens again while the connection is retried,
    // when no timer runs: it is a new showing once its password box, which
    // still held what the last action typed, is empty again.
    bool typedInLast = false;
    RepeatingTimer watch(20, [&] {
      const HWND front = GetForegroundWindow();
      LoginDialog* dialog = form.Login();
      const bool login = dialog != nullptr && dialog->Showing() && front == dialog->Handle();
      const bool message = dlgs.Showing() && front == dlgs.Handle();
      if (!login && !message) {
        last = nullptr;
        return;
      }
      if (login && front == last && typedInLast && WindowText(dialog->EdtPassword).empty()) last = nullptr;
      if (front == last || done >= actions.size()) return;
      last = front;
      typedInLast = false;  // keys the action sends are handled in ticks of their own
      actions[done++](front);
      typedInLast = login && !WindowText(dialog->EdtPassword).empty();
    });
    SetFocus(form.RzBitBtn1->Handle());
    PressKey(VK_RETURN);
    ASSERT_TRUE(HandleMessagesUntil([&] { return !form.StartRequestRunning(); }, kLimit));
    EXPECT_EQ(done, actions.size()) << "fewer dialogs than the test expected";
  }
  Seen Look(HWND shown) {
    Seen seen;
    LoginDialog* login = form.Login();
    EXPECT_TRUE(login != nullptr && shown == login->Handle()) << "not the login dialog";
    if (login == nullptr || shown != login->Handle()) return seen;
    seen.caption = login->Caption();
    seen.user = WindowText(login->EdtUser);
    seen.password = WindowText(login->EdtPassword);
    seen.focusInPassword = GetFocus() == login->EdtPassword;
    seen.rememberOffered = IsWindowVisible(login->ChkRemember) != FALSE;
    seen.modal = !IsWindowEnabled(form.Handle());
    return seen;
  }
  std::string Status() const { return WindowText(form.LabProgress); }

  std::string serverFolder;
  std::string password;
  std::string source;
  TempDir dir;
  std::string target = dir.File("ELEVE.DB");
  TForm2 form;
  TDlgs dlgs{form.Handle()};
};

// The controls of the window program started as its own process, found by
// their first texts, and what it shows.
struct ProgramWindow {
  DWORD process = 0;
  HWND main = nullptr;
  HWND schoolCode = nullptr, source = nullptr, target = nullptr, start = nullptr, status = nullptr;
};

std::string TextOf(HWND hwnd) {
  wchar_t text[512] = {};
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(hwnd, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &ignored);
  return platform::Utf8FromWide(text);
}

BOOL CALLBACK FindControl(HWND hwnd, LPARAM data) {
  auto* found = reinterpret_cast<ProgramWindow*>(data);
  const std::string text = TextOf(hwnd);
  if (text == kMainForm.EdtEtbCode.text) found->schoolCode = hwnd;
  if (text == kMainForm.EdtPed.text) found->source = hwnd;
  if (text == kMainForm.EdtOrient.text) found->target = hwnd;
  if (text == kMainForm.RzBitBtn1.text) found->start = hwnd;
  if (text == kMainForm.LabProgress.text) found->status = hwnd;
  return TRUE;
}

// A visible top-level window of one process: the one whose caption is
// caption, or with an empty caption any but except.
struct WindowSearch {
  DWORD process;
  std::string caption;
  HWND except;
  HWND found;
};

BOOL CALLBACK FindWindowOf(HWND hwnd, LPARAM data) {
  auto* search = reinterpret_cast<WindowSearch*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(hwnd, &process);
  if (process != search->process || !IsWindowVisible(hwnd) || hwnd == search->except) return TRUE;
  if (!search->caption.empty() && TextOf(hwnd) != search->caption) return TRUE;
  search->found = hwnd;
  return FALSE;
}

HWND WindowOf(DWORD process, const std::string& caption, HWND except = nullptr) {
  WindowSearch search{process, caption, except, nullptr};
  EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void SetText(HWND hwnd, const std::string& text) {
  const std::wstring wide = platform::WideFromUtf8(text);
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()), SMTO_ABORTIFHUNG, 5000, &ignored);
}

// Starts the window program (eleve-transfer.exe) as a user does, runs one
// transfer of source into target through its boxes and its Start button,
// and closes it.
struct ProgramRun {
  bool finished = false;
  bool loginShown = false;  // the login dialog showed at some time
  DWORD exitCode = 1;
};

ProgramRun RunTheProgram(const std::string& source, const std::string& target) {
  ProgramRun run;
  std::wstring command = L"\"" + platform::WideFromUtf8(ELEVE_TRANSFER_PATH) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
    ADD_FAILURE() << "cannot start " << ELEVE_TRANSFER_PATH;
    return run;
  }
  WaitForInputIdle(started.hProcess, 60000);
  ProgramWindow window{started.dwProcessId};
  for (int attempt = 0; attempt < 600 && window.status == nullptr; ++attempt) {
    Sleep(100);
    window.main = WindowOf(started.dwProcessId, kMainForm.caption);
    if (window.main != nullptr) EnumChildWindows(window.main, FindControl, reinterpret_cast<LPARAM>(&window));
  }
  if (window.main != nullptr && window.schoolCode != nullptr && window.source != nullptr && window.target != nullptr &&
      window.start != nullptr && window.status != nullptr) {
    SetText(window.schoolCode, "12345");
    SetText(window.source, source);
    SetText(window.target, target);
    PostMessageW(window.start, BM_CLICK, 0, 0);
    int closing = 0;
    for (int tick = 0; tick < static_cast<int>(kLimit / 100) && !run.finished; ++tick) {
      Sleep(100);
      // Any window over the main one (the login dialog, then message D) is
      // closed, so that the program ends and the test says what it saw.
      if (HWND other = WindowOf(started.dwProcessId, "", window.main)) {
        if (TextOf(other) == kLoginForm.caption) run.loginShown = true;
        PostMessageW(other, WM_CLOSE, 0, 0);
      }
      run.finished = TextOf(window.status) == kFinished;
      if (run.loginShown && ++closing > 50) break;  // five seconds of dialogs closed
    }
  } else {
    ADD_FAILURE() << "the window program's boxes, Start button or status were not found";
  }
  if (window.main != nullptr) PostMessageW(window.main, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(started.hProcess, 60000) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "the window program did not end once closed";
    TerminateProcess(started.hProcess, 1);
  }
  GetExitCodeProcess(started.hProcess, &run.exitCode);
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return run;
}

TEST_F(WindowsServerLogin, TheDialogAsksAndTheRememberedPasswordServesTheProgramsNextStart) {
  Seen seen;
  Start({[&](HWND shown) {
    seen = Look(shown);
    TypeText(password);
    PressKey(VK_TAB);    // to the remember box
    PressKey(VK_SPACE);  // checked
    PressKey(VK_RETURN);  // the default button: OK
  }});
  EXPECT_EQ(seen.caption, kLoginForm.caption);
  EXPECT_EQ(seen.user, "SYSDBA");
  EXPECT_EQ(seen.password, "");
  EXPECT_TRUE(seen.focusInPassword);
  EXPECT_TRUE(seen.rememberOffered);
  EXPECT_TRUE(seen.modal);
  EXPECT_EQ(Status(), kFinished);
  EXPECT_EQ(Codes(target), (std::vector<std::string>{"123450001", "123450002", "123450003"}));

  // Remembered once the server accepted it, sealed: the file holds neither
  // the password nor any run of 6 of its bytes, in UTF-8 or in UTF-16.
  const std::optional<SourceLogin> kept = RememberedLogin();
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->user, "SYSDBA");
  EXPECT_TRUE(kept->password == password);
  const std::string stored = FileBytes(platform::Utf8FromWide(RememberedLoginFile().wstring()));
  ASSERT_FALSE(stored.empty()) << RememberedLoginFile().string();
  for (size_t at = 0; at + 6 <= password.size(); ++at)
    EXPECT_EQ(stored.find(password.substr(at, 6)), std::string::npos) << "bytes " << at << " of the password";
  std::string wide;
  for (const char c : password.substr(3, 8)) {
    wide.push_back(c);
    wide.push_back('\0');
  }
  EXPECT_EQ(stored.find(wide), std::string::npos);

  // The program's next start, a process of its own: no dialog, every student.
  TempDir next;
  const std::string nextTarget = next.File("ELEVE.DB");
  WriteStudentTable(nextTarget);
  const ProgramRun run = RunTheProgram(source, nextTarget);
  EXPECT_FALSE(run.loginShown) << "the program asked although a password was remembered";
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(Codes(nextTarget), (std::vector<std::string>{"123450001", "123450002", "123450003"}));
}

TEST_F(WindowsServerLogin, AWrongPasswordBringsTheDialogBackEmptiedAndEscapeGivesMessageD) {
  const std::string before = FileBytes(target);
  Seen second;
  std::string message;
  Start({
      [&](HWND) {
        TypeText("Pw-wrong-" + password.substr(3, 6));
        PressKey(VK_RETURN);
      },
      [&](HWND shown) {
        second = Look(shown);
        PressKey(VK_ESCAPE);
      },
      [&](HWND shown) {
        EXPECT_EQ(shown, dlgs.Handle());
        message = "message:" + dlgs.Caption() + "|" + WindowText(dlgs.LabTitre) + "|" + WindowText(dlgs.LabInfo);
        PressKey(VK_RETURN);  // Close
      },
  });
  EXPECT_EQ(second.caption, kLoginForm.caption);
  EXPECT_EQ(second.password, "") << "the refused password was kept in the box";
  EXPECT_TRUE(second.focusInPassword);
  EXPECT_EQ(message, kMessageD);
  EXPECT_TRUE(FileBytes(target) == before) << "the student table was changed";
  EXPECT_FALSE(RememberedLogin().has_value());
  EXPECT_FALSE(std::filesystem::exists(RememberedLoginFile()));
  EXPECT_TRUE(IsWindowEnabled(form.RzBitBtn1->Handle()));
}

TEST_F(WindowsServerLogin, ARememberedPasswordTheServerRefusesIsForgottenAndTheDialogOpens) {
  ASSERT_TRUE(RememberLogin(SourceLogin("SYSDBA", "Pw-old-" + password.substr(3, 6))));
  ASSERT_TRUE(std::filesystem::exists(RememberedLoginFile()));
  bool keptWhenAsked = true;
  Start({[&](HWND shown) {
    Look(shown);
    keptWhenAsked = std::filesystem::exists(RememberedLoginFile()) || RememberedLogin().has_value();
    TypeText(password);  // the box left unchecked
    PressKey(VK_RETURN);
  }});
  EXPECT_FALSE(keptWhenAsked) << "the refused password was still remembered when the dialog opened";
  EXPECT_EQ(Status(), kFinished);
  EXPECT_EQ(Codes(target).size(), 3u);
  EXPECT_FALSE(RememberedLogin().has_value()) << "remembered without the box checked";
}

}  // namespace

}  // namespace eleve::win
