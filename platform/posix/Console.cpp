/*
 * Terminal checks rest on isatty, and the line-clearing check ignores its mode setter.
 */
#include "platform/Console.h"

#include <unistd.h>

namespace eleve::platform {

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  // With argc 0 there is no program name to skip, so the range is empty.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void WriteText(std::FILE* stream, std::string_view utf8) { std::fwrite(utf8.data(), 1, utf8.size(), stream); }

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

bool ClearsLineEnd(std::FILE* stream, ConsoleModeSetter) { return IsTerminal(stream); }

}  // namespace eleve::platform
