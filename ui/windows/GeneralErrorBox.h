#pragma once
// The general error box of the Windows window: a failure that no handler
// caught, shown with its message and a closing full stop, the application's
// title as caption, an error icon and OK; and the guard that routes failures to it.

#include <exception>
#include <string>

namespace eleve::win {

// The application's title from the program file's name: the name up to its
// first full stop, the first letter as it stands, every later letter in lower case.
std::string ApplicationTitle(const std::wstring& programFileName);

// Shows the general error box for failure, modal to the active window, and
// returns once the user has pressed OK. Never throws: it is called from the
// edges of procedures the system calls, which no exception may cross; when
// the failure's own text cannot be made, a fixed text is shown.
void ShowGeneralError(std::exception_ptr failure) noexcept;

// Runs handler; a failure escaping it is shown in the general error box.
template <class Handler>
void RunGuarded(Handler&& handler) {
  try {
    handler();
  } catch (...) {
    ShowGeneralError(std::current_exception());
  }
}

}  // namespace eleve::win
