#pragma once
// How the Firebird client reads a database path: as a database on a server
// (host:path, host/port:path, [IPv6]:path, inet://host[:port]/path...) or as
// a file of this machine, which the embedded engine opens.

#include <string>

namespace eleve {

// True when the client sends path to a server over the network. A one-letter
// host is a Windows drive ("C:\KORVAN3\data.ib") and names a local file.
bool IsServerDatabasePath(const std::string& path);

}  // namespace eleve
