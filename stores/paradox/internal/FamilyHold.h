#pragma once
// The old family of a table (the table, its index and validity files) held
// against other programs: tried once at the start request, and held from
// just before the first rename of a replacement to its last, so that a
// program holding one of them stops the replacement before anything moves.

#include <functional>
#include <memory>
#include <string>

#include "platform/FilesHeldAlone.h"

namespace eleve {

// TableHeldElsewhere naming the first file of the family that another
// program has open; each file is let go at once.
void CheckFamilyNotHeldElsewhere(const std::string& tablePath);

// Holds every file of the family with no sharing but delete, so that the
// renames can still put new files in their place; releaseOld lets this
// program's own open table go first where that is what refuses the hold.
// TableHeldElsewhere when another program has one open (nothing held then).
std::unique_ptr<platform::FilesHeldAlone> HoldFamilyForRenames(const std::string& tablePath,
                                                               const std::function<void()>& releaseOld);

}  // namespace eleve
