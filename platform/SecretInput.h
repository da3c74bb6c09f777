#pragma once
// One line typed on the terminal (the console on Windows) without showing it:
// the headless command's way of asking for the database password.

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

namespace eleve::platform {

// Reads one line from `in`, a terminal, with its echo turned off for that
// line only (restored however the read ends), and gives it as UTF-8 without
// its line end. None at the end of input or when the read fails. `prompt`
// is called once the echo is off, so that nothing typed as soon as the
// prompt shows is echoed, and nothing typed ahead is thrown away.
std::optional<std::string> ReadHiddenLine(std::FILE* in, const std::function<void()>& prompt);

}  // namespace eleve::platform
