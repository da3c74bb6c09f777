#pragma once
// Files this program holds against every other program while the object
// lives: on Windows each is opened with no sharing (but delete, when the
// holder means to rename over it), so that a program holding it open shows
// as a sharing failure now, and none can open it meanwhile. POSIX shares
// every open file, so there it holds nothing and never fails.

#include <string>
#include <vector>

namespace eleve::platform {

class FilesHeldAlone {
 public:
  enum class Sharing { None, DeleteOnly };

  FilesHeldAlone() = default;
  ~FilesHeldAlone();
  FilesHeldAlone(const FilesHeldAlone&) = delete;
  FilesHeldAlone& operator=(const FilesHeldAlone&) = delete;

  // Opens the existing file at path for this program alone and keeps it
  // open; false with ErrorText (the system's words) when it cannot, and
  // with `*heldElsewhere` when that is because a program (this one
  // included) has it open. A file that is gone is no failure.
  bool Take(const std::string& path, Sharing sharing, bool* heldElsewhere = nullptr);
  // Lets every held file go.
  void ReleaseAll();

  const std::string& ErrorText() const { return error_; }

 private:
  std::vector<void*> handles_;
  std::string error_;
};

}  // namespace eleve::platform
