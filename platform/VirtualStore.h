#pragma once
// The user's VirtualStore copy of a file: Windows lets a legacy 32-bit program
// without a manifest "write" under Program Files or Windows by writing a copy
// under %LOCALAPPDATA%\VirtualStore, which that program then reads instead.

#include <string>

namespace eleve::platform {

// The path of the copy of the file at path in the user's VirtualStore when
// one exists, else empty. POSIX has no VirtualStore: always empty.
std::string VirtualStoreCopy(const std::string& path);
// The same, with the user's local application data folder given.
std::string VirtualStoreCopy(const std::string& path, const std::string& localAppData);

}  // namespace eleve::platform
