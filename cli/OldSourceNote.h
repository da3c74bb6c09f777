#pragma once
// The line the headless command adds after message D when the source is a
// database file whose on-disk structure the embedded engine cannot open (an
// older or a newer server made it): what was found, and the two ways forward.

#include <optional>
#include <string>

namespace eleve {

// The line (Arabic, one line, no line break) for the source at path; nothing
// when path is no local database file or its structure is one the engine opens.
std::optional<std::string> OldSourceNote(const std::string& path);

}  // namespace eleve
