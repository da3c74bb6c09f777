#include "platform/FilesHeldAlone.h"

#include <windows.h>

#include "platform/windows/WideText.h"

namespace eleve::platform {

FilesHeldAlone::~FilesHeldAlone() { ReleaseAll(); }

bool FilesHeldAlone::Take(const std::string& path, Sharing sharing, bool* heldElsewhere) {
  if (heldElsewhere != nullptr) *heldElsewhere = false;
  // Reading is enough for the sharing test: a file another handle has open
  // in any way, and shares with no reader or with nobody, is refused here.
  const DWORD share = sharing == Sharing::DeleteOnly ? FILE_SHARE_DELETE : 0;
  HANDLE h = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return true;
    if (heldElsewhere != nullptr) *heldElsewhere = code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
    error_ = SystemErrorText(code);
    return false;
  }
  handles_.push_back(h);
  return true;
}

void FilesHeldAlone::ReleaseAll() {
  for (void* h : handles_) CloseHandle(static_cast<HANDLE>(h));
  handles_.clear();
}

}  // namespace eleve::platform
