#pragma once
// The start request's test that a path names a file: empty text, a missing
// path and a folder name no file; a link counts when what it leads to is a file.

#include <string>

namespace eleve {

// True when path names a regular file (following links). Devices, pipes and
// sockets count as no file: none of them can be a table or a database file,
// and opening a pipe could wait for ever.
bool FileExistsAt(const std::string& path);

// The test of the source path: a database the Firebird client reaches through
// a server (host:path, inet://...) names no file here, so it passes and the
// connect tells; any other path must name a file (FileExistsAt).
bool SourceExistsAt(const std::string& path);

}  // namespace eleve
