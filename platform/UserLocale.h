#pragma once
// The user's regional settings as the system states them: the decimal and
// thousands separators and the short date pattern in the system's own
// syntax. The program's rules turn them into its settings elsewhere.

#include <optional>
#include <string>
#include <vector>

namespace eleve::platform {

struct LocaleFacts {
  enum class Syntax { Strftime, LetterRuns };  // "%d/%m/%Y" or "dd/MM/yyyy"
  std::string decimalSeparator;  // UTF-8, as the system writes it
  std::string thousandsSeparator;
  std::string shortDate;
  Syntax syntax = Syntax::Strftime;
};

// The user's own settings (the environment's locale, or the user's locale
// on Windows); the neutral ones when the system names a locale it lacks.
LocaleFacts UserLocaleFacts();
// A named locale's ("ar_DZ.UTF-8", "ar-DZ"); nothing when the system lacks it.
std::optional<LocaleFacts> NamedLocaleFacts(const std::string& name);
// The names of every locale the system has, as NamedLocaleFacts takes them.
std::vector<std::string> InstalledLocaleNames();

}  // namespace eleve::platform
