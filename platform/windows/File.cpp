/*
 * Wraps one Windows file handle for reads, writes, locking and flushing. Open or Create sets the
 * handle, the other operations use it, and Close or the destructor releases it; both openers close
 * the earlier handle first, so an object holds at most one. System failures leave their text in
 * error_, except in StillAt, which just answers false. Each read or write carries its own offset,
 * so no seek comes before it.
 */
#include "platform/File.h"

#include <windows.h>

#include <utility>

#include "platform/windows/WideText.h"

namespace eleve::platform {

namespace {

// Our runs lock one byte far past the end of any table: an advisory lock
// between our processes, as flock is on POSIX. A lock over the data itself
// would be mandatory on Windows and refuse our own reads through another
// handle; the orientation program's engine keeps its own lock files.
constexpr DWORD kLockOffsetHigh = 0x40000000;

HANDLE Native(void* handle) { return static_cast<HANDLE>(handle); }

// Splits a 64-bit offset into the two 32-bit halves Windows takes: 0x100000010 gives Offset 0x10
// and OffsetHigh 1.
OVERLAPPED At(int64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
  at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  return at;
}

}  // namespace

File::~File() { Close(); }

// The source is left with a null handle, so its destructor does not close the one taken over.
File::File(File&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_(std::move(other.error_)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, nullptr);
    error_ = std::move(other.error_);
  }
  return *this;
}

// Must run straight after the failing call, since a later system call can replace the last error.
bool File::Fail() const {
  error_ = SystemErrorText(GetLastError());
  return false;
}

bool File::Open(const std::string& path, Mode mode, bool* notRegular) {
  Close();
  if (notRegular != nullptr) *notRegular = false;
  const std::wstring wide = WideFromUtf8(path);
  // CreateFileW as called below refuses a folder with a mere access error, so folders are told
  // apart first. A missing path falls through, and CreateFileW supplies its error.
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    if (notRegular != nullptr) *notRegular = true;
    error_ = "not a regular file";
    return false;
  }
  const DWORD access = GENERIC_READ | (mode == Mode::ReadWrite ? GENERIC_WRITE : 0);
  HANDLE h = CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Fail();
  // Devices and pipes can be opened by name too; only a disk file is kept.
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    if (notRegular != nullptr) *notRegular = true;
    error_ = "not a regular file";
    return false;
  }
  handle_ = h;
  return true;
}

bool File::Create(const std::string& path) {
  Close();
  // CREATE_NEW fails when the path exists, so an existing file is not overwritten.
  HANDLE h = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Fail();
  handle_ = h;
  return true;
}

bool File::IsOpen() const { return handle_ != nullptr; }

void File::Close() {
  if (handle_ != nullptr) CloseHandle(Native(handle_));
  handle_ = nullptr;
}

bool File::ReadAt(int64_t offset, void* buffer, size_t size, bool* endedEarly) const {
  if (endedEarly != nullptr) *endedEarly = false;
  auto* target = static_cast<char*>(buffer);
  while (size > 0) {
    OVERLAPPED at = At(offset);
    DWORD got = 0;
    // One call takes a 32-bit count, so large requests go in pieces of at most 1 GiB: 2.5 GiB
    // takes at least three calls.
    const DWORD asked = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    if (!ReadFile(Native(handle_), target, asked, &got, &at)) {
      // A read that starts at or past the end fails with ERROR_HANDLE_EOF; it is turned into zero
      // bytes, and so into an early end rather than a system error.
      if (GetLastError() != ERROR_HANDLE_EOF) return Fail();
      got = 0;
    }
    if (got == 0) {
      if (endedEarly != nullptr) *endedEarly = true;
      error_ = "the file ends too early";
      return false;
    }
    target += got;
    size -= got;
    offset += got;
  }
  return true;
}

bool File::WriteAt(int64_t offset, const void* buffer, size_t size) {
  const auto* source = static_cast<const char*>(buffer);
  while (size > 0) {
    OVERLAPPED at = At(offset);
    DWORD put = 0;
    const DWORD asked = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    if (!WriteFile(Native(handle_), source, asked, &put, &at)) return Fail();
    if (put == 0) {
      error_ = "nothing was written";
      return false;
    }
    source += put;
    size -= put;
    offset += put;
  }
  return true;
}

bool File::Truncate(int64_t size) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = size;
  return SetFileInformationByHandle(Native(handle_), FileEndOfFileInfo, &end, sizeof end) || Fail();
}

int64_t File::Size() const {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(Native(handle_), &size)) {
    Fail();
    return -1;
  }
  return size.QuadPart;
}

bool File::Flush() { return FlushFileBuffers(Native(handle_)) || Fail(); }

bool File::TryLock(bool* heldElsewhere) {
  *heldElsewhere = false;
  OVERLAPPED at{};
  // As the high half, this puts the lock at byte 2^62. Windows allows locks beyond the end of a
  // file, and closing the handle releases it.
  at.OffsetHigh = kLockOffsetHigh;
  if (LockFileEx(Native(handle_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return true;
  if (GetLastError() == ERROR_LOCK_VIOLATION || GetLastError() == ERROR_IO_PENDING) {
    *heldElsewhere = true;
    return false;
  }
  return Fail();
}

bool File::StillAt(const std::string& path) const {
  // Access 0 asks for metadata only. The volume serial and file index then tell whether the path
  // still names the open file, or another one renamed into its place.
  HANDLE named = CreateFileW(WideFromUtf8(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION a{}, b{};
  const bool same = GetFileInformationByHandle(Native(handle_), &a) && GetFileInformationByHandle(named, &b) &&
                    a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
                    a.nFileIndexLow == b.nFileIndexLow;
  CloseHandle(named);
  return same;
}

}  // namespace eleve::platform
