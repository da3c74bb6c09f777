// The built headless command as a Windows program, run as a child process on
// real files: Arabic on a pipe, its arguments through the Windows command
// line, Ctrl-C between two records, a table another program holds open, no
// client library, and the path forms of a Windows machine.

#include <gtest/gtest.h>
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "CommandLine.h"
#include "platform/FileSystem.h"
#include "platform/VirtualStore.h"
#include "RunTestSupport.h"
#include "SampleSource.h"
#include "SourceFixture.h"
#include "TempDir.h"

namespace eleve {

namespace {

const std::map<std::string, std::string> kEnvironment = {{"ISC_USER", "SYSDBA"},
                                                         {"ISC_PASSWORD", "windows-cli-secret"}};
const std::string kStopped = "توقفت العملية بطلب من المستخدم";

// The C runtime writes text to a pipe with Windows line ends; the texts the
// command prints are compared without the carriage returns.
std::string WithoutCarriageReturns(std::string text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

// A path with the system's own separators.
std::string Backslashed(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// A start message as the command prints it: caption, main text, hint line.
std::string MessageLines(const std::string& recorded) {
  // recorded is "message:<caption>|<main>|<hint>", as RecordingView keeps it.
  std::string lines = recorded.substr(std::string("message:").size());
  for (char& c : lines) {
    if (c == '|') c = '\n';
  }
  return lines + "\n";
}

// A school of one class and three students, closed again so that the child
// can attach to it, and a student table to write into.
struct School {
  TempDir dir;
  std::string source = Backslashed(dir.File("data.ib"));
  std::string target = Backslashed(dir.File("ELEVE.DB"));
  School() {
    {
      SourceFixture fixture(source);
      fixture.AddLevel({"رياضيات"});
      fixture.AddClass(1, 20, "4م1", std::vector<std::string>(13, "فلسفة"));
      for (int id = 1; id <= 3; ++id) fixture.AddStudent(PlainStudent(id, id, 20));
    }
    WriteStudentTable(target);
  }
};

// The built command, beside this test program.
std::string CommandPath() {
  std::wstring path(MAX_PATH, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return platform::Utf8FromPath(std::filesystem::path(path).parent_path() / ELEVE_CLI_NAME);
}

ChildResult RunCommand(const std::vector<std::string>& arguments,
                       const std::map<std::string, std::string>& environment = kEnvironment,
                       const std::function<void(const std::string&, ChildId)>& onErrorLine = {},
                       const std::string& program = CommandPath()) {
  return RunChild(program, arguments, environment, onErrorLine);
}

// True when this program runs under wine rather than on Windows itself.
bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// The Z: drive form of a path under wine (Z: is the Linux file system's
// root), or empty.
std::string UnderDriveZ(const std::string& path) {
  using UnixName = char*(CDECL*)(const wchar_t*);
  // Through a function type of no parameters, as a system function's address
  // is cast to its own type.
  const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (unixName == nullptr) return {};
  char* name = unixName(platform::PathFromUtf8(path).c_str());
  if (name == nullptr) return {};
  const std::string unixPath = name;
  HeapFree(GetProcessHeap(), 0, name);
  return "Z:" + Backslashed(unixPath);
}

TEST(WindowsCommand, ArabicReachesAPipeAsUtf8) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    int exitCode;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {"the usage text on standard output", {"--help"}, 0, UsageText(), ""},
      // No file at the default target path C:\BD_VUVO\ELEVE.DB.
      {"message A on standard error", {}, 2, "", MessageLines(kMessageA)},
      {"an Arabic argument echoed",
       {"--مصدر"},
       64,
       "",
       "خيار غير معروف: --مصدر\n\n" + UsageText()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildResult result = RunCommand(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_EQ(WithoutCarriageReturns(result.out), c.out);
    EXPECT_EQ(WithoutCarriageReturns(result.err), c.err);
  }
}

// Each argument reaches the command whole, however the command line has to
// quote it: the command names an unknown one as it received it.
TEST(WindowsCommand, EveryArgumentArrivesAsGiven) {
  const std::string arguments[] = {
      "",
      "two words",
      "\"quoted\"",
      "a\"b",
      "ends\\",
      "ends with space\\",
      "C:\\KORVAN3\\",
      "back\\\\\"slash\\\"",
      "tab\there",
      "\\\\server\\share\\ملف.ib",
  };
  for (const std::string& argument : arguments) {
    SCOPED_TRACE(argument);
    const ChildResult result = RunCommand({argument, "--help"});
    EXPECT_EQ(result.exitCode, 64);
    EXPECT_EQ(WithoutCarriageReturns(result.err), "خيار غير معروف: " + argument + "\n\n" + UsageText());
  }
}

// A stop commits nothing: the table stays as it was before the run.
TEST(WindowsCommand, CtrlCStopsTheRunAndLeavesTheTableAsItWas) {
  TempDir dir;
  const std::string source = Backslashed(dir.File("data.ib"));
  const std::string target = Backslashed(dir.File("ELEVE.DB"));
  SampleSourceOptions options;
  options.students = 4000;
  options.classes = 8;
  WriteSampleSource(source, options);
  WriteStudentTable(target);
  const std::string before = FileBytes(target);
  bool sent = false;
  std::vector<std::string> lines;
  const ChildResult result =
      RunCommand({"--source", source, "--target", target}, kEnvironment, [&](const std::string& line, ChildId child) {
        lines.push_back(line);
        // The first class has begun: stop the run somewhere in it.
        if (!sent && line.rfind(kClassStatus, 0) == 0) sent = StopChild(child);
      });
  ASSERT_TRUE(sent);
  EXPECT_EQ(result.exitCode, 130) << result.err;
  EXPECT_EQ(result.out, "");
  ASSERT_GE(lines.size(), 2u) << result.err;
  EXPECT_EQ(lines[lines.size() - 2], kStopped) << result.err;
  EXPECT_EQ(lines.back().rfind("written=0 ", 0), 0u) << result.err;
  EXPECT_TRUE(FileBytes(target) == before) << "the student table was changed";
}

// The table is open in another program, that shares it with nobody or, as
// the orientation program's engine does, with readers and writers: the
// start request cannot use it and says so at once, before the source is
// read, for a run and for a check alike; the line after message C names the
// file, and the folder is left as it was.
TEST(WindowsCommand, ATableHeldOpenElsewhereGivesMessageC) {
  for (const DWORD sharing : {DWORD{0}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}}) {
    for (const bool check : {false, true}) {
      SCOPED_TRACE(std::string(check ? "--check" : "run") + (sharing == 0 ? ", shared with nobody" : ", shared"));
      School school;
      const std::string before = FileBytes(school.target);
      const auto folder = std::filesystem::path(platform::PathFromUtf8(school.target)).parent_path();
      const auto filesBefore = std::distance(std::filesystem::directory_iterator(folder), {});
      ChildResult result;
      {
        const HANDLE held = CreateFileW(platform::PathFromUtf8(school.target).c_str(), GENERIC_READ | GENERIC_WRITE,
                                        sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        std::vector<std::string> arguments = {"--source", school.source, "--target", school.target};
        if (check) arguments.push_back("--check");
        result = RunCommand(arguments);
        CloseHandle(held);
      }
      EXPECT_EQ(result.exitCode, 2);
      const std::string err = WithoutCarriageReturns(result.err);
      EXPECT_EQ(err.rfind(MessageLines(kMessageC), 0), 0u) << err;
      const std::string after = err.substr(std::min(err.size(), MessageLines(kMessageC).size()));
      EXPECT_EQ(after.rfind("الملف " + school.target + " مفتوح في برنامج آخر", 0), 0u) << err;
      EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), 1) << err;
      EXPECT_EQ(result.out, "");
      EXPECT_TRUE(FileBytes(school.target) == before) << "the student table was changed";
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), filesBefore) << "a file was left";
    }
  }
}

// The user's local application data folder, as the system names it.
std::string LocalAppData() {
  wchar_t* folder = nullptr;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder))) {
    CoTaskMemFree(folder);
    throw std::runtime_error("no local application data folder");
  }
  const std::string path = platform::Utf8FromPath(folder);
  CoTaskMemFree(folder);
  return path;
}

// A copy of the file at path in the VirtualStore under localAppData, as
// Windows makes one for a legacy program; removed with its object, and
// with it the folders made for it.
class VirtualStoreCopy {
 public:
  VirtualStoreCopy(const std::string& path, const std::string& localAppData)
      : store_(std::filesystem::path(platform::PathFromUtf8(localAppData)) / "VirtualStore"),
        copy_(store_ / platform::PathFromUtf8(path).relative_path()) {
    std::filesystem::create_directories(copy_.parent_path());
    std::filesystem::copy_file(platform::PathFromUtf8(path), copy_);
  }
  ~VirtualStoreCopy() {
    std::error_code ignored;
    std::filesystem::remove(copy_, ignored);
    for (auto folder = copy_.parent_path(); folder != store_ && folder.has_relative_path(); folder = folder.parent_path())
      if (!std::filesystem::remove(folder, ignored)) break;
  }
  VirtualStoreCopy(const VirtualStoreCopy&) = delete;
  VirtualStoreCopy& operator=(const VirtualStoreCopy&) = delete;
  std::string Path() const { return Backslashed(platform::Utf8FromPath(copy_)); }

 private:
  std::filesystem::path store_;
  std::filesystem::path copy_;
};

// The platform finds the copy under the folder it is given, and nothing
// where there is none.
TEST(WindowsVirtualStore, FindsTheCopyOfTheTableUnderTheFolderGiven) {
  School school;
  TempDir localAppData;
  EXPECT_EQ(platform::VirtualStoreCopy(school.target, localAppData.Path()), "");
  const VirtualStoreCopy copy(school.target, localAppData.Path());
  EXPECT_EQ(platform::VirtualStoreCopy(school.target, localAppData.Path()), copy.Path());
  EXPECT_EQ(platform::VirtualStoreCopy(school.source, localAppData.Path()), "");
}

// A table with a copy in the user's VirtualStore: the check's report, a
// run's short report and the JSON name the copy and the table; without one,
// no such line.
TEST(WindowsCommand, ATableWithAVirtualStoreCopyIsNamedInTheReport) {
  School school;
  const std::string lri = "\u2066";
  const std::string pdi = "\u2069";
  const std::string start = "للجدول نسخة في " + lri + "VirtualStore" + pdi + " الخاص بالمستخدم: ";
  const std::string middle = "؛ برنامج تسيير عملية التوجيه قد يقرأ هذه النسخة لا الجدول ";
  const std::vector<std::string> check = {"--source", school.source, "--target", school.target, "--check"};
  EXPECT_EQ(RunCommand(check).out.find("VirtualStore"), std::string::npos);
  {
    const VirtualStoreCopy copy(school.target, LocalAppData());
    const std::string line = start + copy.Path() + middle + school.target + "\n";
    const ChildResult checked = RunCommand(check);
    EXPECT_NE(WithoutCarriageReturns(checked.out).find(line), std::string::npos) << checked.out << checked.err;
    std::vector<std::string> json = check;
    json.push_back("--json");
    const ChildResult inJson = RunCommand(json);
    std::string inJsonText;  // each backslash escaped
    for (const char c : copy.Path()) inJsonText += c == '\\' ? std::string("\\\\") : std::string(1, c);
    EXPECT_NE(inJson.out.find("\"virtual_store_copy\": \"" + inJsonText + "\""), std::string::npos) << inJson.out;
    const ChildResult run = RunCommand({"--source", school.source, "--target", school.target});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(WithoutCarriageReturns(run.err).find(line), std::string::npos) << run.err;
  }
  const ChildResult run = RunCommand({"--source", school.source, "--target", school.target});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err.find("VirtualStore"), std::string::npos) << run.err;
}

// Wine's own setting that keeps a program from loading the named libraries
// (a per-program library override, "disabled"), removed with its object.
// The program is named by its file name.
class DisabledLibraries {
 public:
  DisabledLibraries(const std::wstring& programName, const std::vector<std::wstring>& libraries)
      : key_(L"Software\\Wine\\AppDefaults\\" + programName) {
    HKEY overrides = nullptr;
    const std::wstring path = key_ + L"\\DllOverrides";
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &overrides, nullptr) !=
        ERROR_SUCCESS)
      throw std::runtime_error("cannot write wine's library overrides");
    // An empty text: load the library neither as wine's own nor as Windows'.
    for (const std::wstring& library : libraries)
      RegSetValueExW(overrides, library.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(L""), sizeof(wchar_t));
    RegCloseKey(overrides);
  }
  ~DisabledLibraries() { RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str()); }
  DisabledLibraries(const DisabledLibraries&) = delete;
  DisabledLibraries& operator=(const DisabledLibraries&) = delete;

 private:
  std::wstring key_;
};

// The command copied into a folder without fbclient.dll or gds32.dll, under
// a name of this test process's own (a setting a crashed test left behind
// concerns no later test): it transfers while the client library loads from
// the system folder; when no client library can be loaded at all (wine told
// to load neither for this program) it gives message D and names the
// libraries it tried.
TEST(WindowsCommand, NoClientLibraryGivesMessageDAndNamesWhatWasTried) {
  if (!UnderWine()) GTEST_SKIP() << "the client library is taken away through wine's settings";
  const std::wstring programName = L"eleve-transfer-cli-" + std::to_wstring(GetCurrentProcessId()) + L".exe";
  TempDir programDir;
  const std::filesystem::path program = platform::PathFromUtf8(programDir.Path()) / programName;
  std::filesystem::copy_file(platform::PathFromUtf8(CommandPath()), program);
  const std::string programPath = platform::Utf8FromPath(program);

  {
    School school;
    const ChildResult reached =
        RunCommand({"--source", school.source, "--target", school.target}, kEnvironment, {}, programPath);
    EXPECT_EQ(reached.exitCode, 0) << reached.err;
    EXPECT_EQ(WithoutCarriageReturns(reached.out), "written=3 classes=1\n");
  }

  const DisabledLibraries noClient(programName, {L"fbclient", L"gds32"});
  School school;
  const std::string before = FileBytes(school.target);
  const ChildResult missing =
      RunCommand({"--source", school.source, "--target", school.target}, kEnvironment, {}, programPath);
  const std::string err = WithoutCarriageReturns(missing.err);
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(err.rfind(MessageLines(kMessageD), 0), 0u) << err;
  for (const char* name : {"fbclient.dll", "gds32.dll"})
    EXPECT_NE(err.find(name), std::string::npos) << name << "\n" << err;
  EXPECT_TRUE(FileBytes(school.target) == before) << "the student table was changed";
}

// A path with a drive letter names a file of this machine, whichever drive it
// is on (wine's Z: is the Linux file system); host:C:\... names a database on
// a server, which has no file here to look for, so the connect tells.
TEST(WindowsCommand, DriveLetterPathsAreLocalAndHostPathsGoToAServer) {
  if (!UnderWine()) GTEST_SKIP() << "Z: is wine's drive of the Linux file system";
  struct Case {
    const char* what;
    std::function<std::string(const School&)> source;
    int exitCode;
    std::string out;
    std::string err;  // the start of standard error
  };
  const Case cases[] = {
      {"C: drive", [](const School& s) { return s.source; }, 0, "written=3 classes=1\n", kClassStatus + "4م1\n"},
      {"Z: drive", [](const School& s) { return UnderDriveZ(s.source); }, 0, "written=3 classes=1\n",
       kClassStatus + "4م1\n"},
      {"forward slashes", [](const School& s) { return s.dir.File("data.ib"); }, 0, "written=3 classes=1\n",
       kClassStatus + "4م1\n"},
      {"a missing local file", [](const School& s) { return s.dir.Path() + "\\none.ib"; }, 2, "",
       MessageLines(kMessageB)},
      {"a server path", [](const School&) { return std::string("localhost:C:\\KORVAN3\\data.ib"); }, 2, "",
       MessageLines(kMessageD)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    School school;
    const std::string source = c.source(school);
    SCOPED_TRACE(source);
    ASSERT_FALSE(source.empty());
    const ChildResult result = RunCommand({"--source", source, "--target", school.target});
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_EQ(WithoutCarriageReturns(result.out), c.out);
    EXPECT_EQ(WithoutCarriageReturns(result.err).rfind(c.err, 0), 0u) << result.err;
  }
}

}  // namespace

}  // namespace eleve
