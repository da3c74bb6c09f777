#include "platform/FilesHeldAlone.h"

namespace eleve::platform {

// POSIX has no sharing modes: another program's open file keeps neither a
// rename nor a removal from happening, so there is nothing to hold.
FilesHeldAlone::~FilesHeldAlone() = default;

bool FilesHeldAlone::Take(const std::string&, Sharing, bool* heldElsewhere) {
  if (heldElsewhere != nullptr) *heldElsewhere = false;
  return true;
}

void FilesHeldAlone::ReleaseAll() { handles_.clear(); }

}  // namespace eleve::platform
