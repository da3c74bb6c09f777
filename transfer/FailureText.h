#pragma once
// How a failure that no handler caught is worded for the user, shared by the
// window's general error box and the headless command.

#include <exception>
#include <string>
#include <string_view>

namespace eleve {

// The message of the innermost failure that has one, where failures wrap each
// other (std::nested_exception); a failure of an unknown kind gives empty text.
std::string FailureMessage(std::exception_ptr failure);

// The message with a full stop added, unless it is empty or its last
// character is a full stop or a character whose code is below the full stop's.
std::string GeneralErrorText(std::string_view message);

}  // namespace eleve
