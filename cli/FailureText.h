#pragma once
// How an uncaught failure is worded for the user, the same way the window's
// general error box words it.

#include <string>
#include <string_view>

// The message with a full stop added, unless its last character is a full
// stop or a character whose code is below the full stop's.
std::string GeneralErrorText(std::string_view message);
