#pragma once
// The program's arguments and its console output as UTF-8: wide arguments
// and an Arabic text that shows on the console on Windows; on POSIX the
// bytes pass as they are.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace eleve::platform {

// The arguments after the program's name, UTF-8.
std::vector<std::string> Utf8Arguments(int argc, char** argv);
// Writes UTF-8 text to a standard stream: to a console as characters, to a
// file or pipe as UTF-8 bytes.
void WriteText(std::FILE* stream, std::string_view utf8);
// True when the stream is a terminal or console.
bool IsTerminal(std::FILE* stream);

}  // namespace eleve::platform
