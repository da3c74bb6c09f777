#pragma once
// The general error box: how a failure that no handler caught is shown to the
// user (its message with a closing full stop, the application's title as
// caption, an error icon and OK), and the guard that routes failures to it.

#include <QString>
#include <exception>
#include <string>

// The message of the innermost failure that has one, where failures wrap
// each other (std::nested_exception); a failure of an unknown kind gives an empty text.
std::string FailureMessage(std::exception_ptr failure);

// message with a full stop added unless it is empty or its last character is
// a full stop or a character whose code is below the full stop's.
std::string WithFullStop(const std::string& message);

// The application's title from the program file's name: the name up to its
// first full stop, first letter in upper case, every later letter in lower case.
QString ApplicationTitle(const QString& programFileName);

// Shows the general error box for failure, modal to the active window, and
// returns once the user has pressed OK.
void ShowGeneralError(std::exception_ptr failure);

// Runs handler; a failure escaping it is shown in the general error box.
template <class Handler>
void RunGuarded(Handler&& handler) {
  try {
    handler();
  } catch (...) {
    ShowGeneralError(std::current_exception());
  }
}
