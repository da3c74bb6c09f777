#pragma once
// The on-disk structure version of a database file, read from its header
// page without the engine: what tells a file this engine cannot open (made by
// an older or a newer server) from one that is damaged or no database at all.

#include <optional>
#include <string>

namespace eleve {

struct OdsVersion {
  int major = 0;
  int minor = 0;
  bool firebird = false;  // the Firebird mark; InterBase files lack it
};

// The version in the header page of the file at path; nothing when the file
// cannot be read or does not start with a header page.
std::optional<OdsVersion> ReadOdsVersion(const std::string& path);

// True for the one structure the embedded engine opens (12 with the
// Firebird mark: InterBase 2007's 12 is another structure).
bool EngineOpensOds(const OdsVersion& version);

// "10.0", "11.2"...
std::string OdsText(const OdsVersion& version);

// The servers of that structure's time, in English product names:
// "InterBase 6", "Firebird 2.5", "Firebird 4 or later"...
std::string OdsEra(const OdsVersion& version);

}  // namespace eleve
