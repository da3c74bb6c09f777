#include "ChildProcess.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "ChildEnvironment.h"
#include "platform/windows/WideText.h"

namespace eleve {

namespace {

// A handle of the system, closed with its object.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE Get() const { return handle_; }
  HANDLE* Out() { return &handle_; }
  void Close() {
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

[[noreturn]] void Fail(const char* what) {
  throw std::runtime_error(std::string(what) + " failed: " + platform::SystemErrorText(GetLastError()));
}

// A pipe whose write end the child inherits and whose read end stays here.
struct Pipe {
  Handle read;
  Handle write;
  Pipe() {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    if (!CreatePipe(read.Out(), write.Out(), &inherited, 0)) Fail("CreatePipe");
    if (!SetHandleInformation(read.Get(), HANDLE_FLAG_INHERIT, 0)) Fail("SetHandleInformation");
  }
};

// One argument as the C runtime (and CommandLineToArgvW) reads it back: in
// quotes when it is empty or holds blanks or quotes; inside quotes a quote is
// escaped with a backslash, and backslashes are doubled where they come
// before a quote (the closing one included).
std::wstring Quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  quoted.append(2 * backslashes, L'\\');
  quoted.push_back(L'"');
  return quoted;
}

// The program's name is read up to the next quote, without escapes: a path
// holds no quote.
std::wstring CommandLineOf(const std::string& program, const std::vector<std::string>& arguments) {
  std::wstring line = L"\"" + platform::WideFromUtf8(program) + L"\"";
  for (const std::string& argument : arguments) line += L" " + Quoted(platform::WideFromUtf8(argument));
  return line;
}

// The environment block CreateProcessW takes: NAME=value texts each ended by
// a null character, then one more.
std::wstring EnvironmentBlock(const std::map<std::string, std::string>& extra) {
  std::wstring block;
  for (const std::string& variable : MergedEnvironment(extra)) {
    block += platform::WideFromUtf8(variable);
    block.push_back(L'\0');
  }
  block.push_back(L'\0');
  return block;
}

// Every byte from a pipe until the child's end closes, handed on in pieces.
template <typename Take>
void ReadAll(HANDLE pipe, Take take) {
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) take(buffer, static_cast<std::size_t>(got));
}

}  // namespace

ChildResult RunChild(const std::string& program, const std::vector<std::string>& arguments,
                     const std::map<std::string, std::string>& environment,
                     const std::function<void(const std::string&, ChildId)>& onErrorLine) {
  std::wstring commandLine = CommandLineOf(program, arguments);
  std::wstring block = EnvironmentBlock(environment);
  const std::wstring application = platform::WideFromUtf8(program);

  Pipe out;
  Pipe err;
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  Handle nothingToRead(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                   OPEN_EXISTING, 0, nullptr));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nothingToRead.Get();
  startup.hStdOutput = out.write.Get();
  startup.hStdError = err.write.Get();
  PROCESS_INFORMATION started{};
  // A console of its own without a window: the child's Ctrl-C handling is
  // live, and StopChild can reach it there.
  if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                      CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, block.data(), nullptr, &startup, &started))
    Fail("CreateProcessW");
  const Handle process(started.hProcess);
  CloseHandle(started.hThread);
  const ChildId child = started.dwProcessId;
  out.write.Close();
  err.write.Close();
  nothingToRead.Close();

  ChildResult result;
  std::jthread outReader([&] {  // joined on the way out, however it goes
    ReadAll(out.read.Get(), [&](const char* bytes, std::size_t size) { result.out.append(bytes, size); });
  });
  std::string pendingLine;
  ReadAll(err.read.Get(), [&](const char* bytes, std::size_t size) {
    result.err.append(bytes, size);
    pendingLine.append(bytes, size);
    for (std::size_t end; (end = pendingLine.find('\n')) != std::string::npos;) {
      std::string line = pendingLine.substr(0, end);
      pendingLine.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (onErrorLine) onErrorLine(line, child);
    }
  });
  outReader.join();

  WaitForSingleObject(process.Get(), INFINITE);
  DWORD code = 0;
  if (GetExitCodeProcess(process.Get(), &code)) result.exitCode = static_cast<int>(code);
  return result;
}

namespace {

std::atomic<bool> ownCtrlCSeen{false};

// This process's share of the Ctrl-C it sends: noted, and nothing else.
BOOL WINAPI NoteOwnCtrlC(DWORD event) {
  if (event != CTRL_C_EVENT) return FALSE;
  ownCtrlCSeen.store(true);
  return TRUE;
}

}  // namespace

// A console event goes to every process attached to the sender's console.
// This process joins the child's console for the moment it sends Ctrl-C to
// all of it, takes its own share of the event with a handler that only notes
// it, and waits for that share before leaving: the default handler, which
// ends the process, must not see an event that arrives late. (wine 8 refuses
// Ctrl-Break, and a Ctrl-C sent to a process group of the child's own never
// reaches it: a new group ignores Ctrl-C.)
bool StopChild(ChildId child) {
  const HANDLE standard[] = {GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                             GetStdHandle(STD_ERROR_HANDLE)};
  const bool hadConsole = GetConsoleCP() != 0;
  FreeConsole();
  bool seen = false;
  if (AttachConsole(static_cast<DWORD>(child))) {
    ownCtrlCSeen.store(false);
    SetConsoleCtrlHandler(NoteOwnCtrlC, TRUE);
    if (GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!ownCtrlCSeen.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      seen = ownCtrlCSeen.load();
    }
    FreeConsole();
    // Left in place when the event has not come: it may still.
    if (seen) SetConsoleCtrlHandler(NoteOwnCtrlC, FALSE);
  }
  // Back to the console of the process that started this one, if it had one,
  // and to the standard handles it had (attaching replaces them).
  if (hadConsole) AttachConsole(ATTACH_PARENT_PROCESS);
  SetStdHandle(STD_INPUT_HANDLE, standard[0]);
  SetStdHandle(STD_OUTPUT_HANDLE, standard[1]);
  SetStdHandle(STD_ERROR_HANDLE, standard[2]);
  return seen;
}

}  // namespace eleve
