#include "paradox/internal/FamilyHold.h"

#include <vector>

#include "common/AsciiCase.h"
#include "paradox/internal/ParadoxWriteSeam.h"
#include "paradox/internal/TableFamily.h"
#include "paradox/ParadoxTable.h"
#include "platform/FileSystem.h"

namespace eleve {

namespace {

// The files a replacement puts new ones in the place of: the table, its
// index files and its validity file (memo and other files are left alone).
std::vector<std::string> ReplacedMembers(const std::string& tablePath) {
  const std::string tableName = platform::Utf8FromPath(platform::PathFromUtf8(tablePath).filename());
  std::vector<std::string> members;
  for (const auto& member : TableFamily(tablePath)) {
    const std::string extension = platform::Utf8FromPath(member.extension());
    const bool replaced = IsIndexExtension(extension) || AsciiLowered(extension) == ".val" ||
                          SameIgnoringAsciiCase(platform::Utf8FromPath(member.filename()), tableName);
    if (replaced && platform::IsRegularFile(platform::Utf8FromPath(member))) members.push_back(platform::Utf8FromPath(member));
  }
  return members;
}

}  // namespace

void CheckFamilyNotHeldElsewhere(const std::string& tablePath) {
  for (const std::string& member : ReplacedMembers(tablePath)) {
    platform::FilesHeldAlone hold;
    bool heldElsewhere = false;
    if (!hold.Take(member, platform::FilesHeldAlone::Sharing::None, &heldElsewhere) && heldElsewhere)
      throw TableHeldElsewhere(member, hold.ErrorText());
  }
}

std::unique_ptr<platform::FilesHeldAlone> HoldFamilyForRenames(const std::string& tablePath,
                                                               const std::function<void()>& releaseOld) {
  auto holds = std::make_unique<platform::FilesHeldAlone>();
  bool released = false;
  for (const std::string& member : ReplacedMembers(tablePath)) {
    if (holds->Take(member, platform::FilesHeldAlone::Sharing::DeleteOnly)) continue;
    // This program's own open table refuses a hold with no sharing: it goes
    // first, and the hold is tried again.
    if (!released) {
      released = true;
      releaseOld();
      if (holds->Take(member, platform::FilesHeldAlone::Sharing::DeleteOnly)) continue;
    }
    const std::string why = holds->ErrorText();
    holds->ReleaseAll();
    throw TableHeldElsewhere(member, why);
  }
#ifdef ELEVE_WRITE_SEAM
  // The crash tests' seam reads every file of the folder at each step, as
  // the next start would find them after a kill: the files, checked, are
  // let go, since a hold with no sharing would keep that reader out.
  if (ParadoxWriteSeam::Installed() != nullptr) holds->ReleaseAll();
#endif
  return holds;
}

}  // namespace eleve
