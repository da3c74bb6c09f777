#pragma once
// What the embedded database engine needs from the system before the client
// loads: a lock folder this user can write. Windows needs nothing here.

#include <string>

namespace eleve::platform {

// Points FIREBIRD_LOCK at a folder of the user's own when the engine's
// default one is not writable and the user set none.
void PrepareEngineLockFolder();
// The folder the engine keeps its lock files in.
std::string EngineLockFolder();

}  // namespace eleve::platform
