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

// Turns on a console's escape sequences (mode: the console's mode with
// virtual-terminal processing added); true when the console took it. The
// system's own unless a test gives another.
using ConsoleModeSetter = bool (*)(void* console, unsigned long mode);
// True when the terminal behind the stream understands the escape that
// clears to the line's end ("\033[K"): a POSIX terminal does; a Windows
// console does once it takes virtual-terminal processing, which Windows 7's
// refuses.
bool ClearsLineEnd(std::FILE* stream, ConsoleModeSetter setMode = nullptr);

}  // namespace eleve::platform
