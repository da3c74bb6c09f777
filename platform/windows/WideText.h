#pragma once
// UTF-8 and the UTF-16 of the Windows API, for the Windows implementations
// only: every string crosses into the system through these two.

#include <string>
#include <string_view>

namespace eleve::platform {

std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);
// The system's text for an error number (GetLastError), without its line end.
std::string SystemErrorText(unsigned long error);

}  // namespace eleve::platform
