#pragma once
// Secrets of the current user kept where the system protects them: on
// Windows sealed with the system's data protection for this user in a file
// under the user's application data folder; on Linux in the desktop
// session's secret service. Never written anywhere in the clear.

#include <optional>
#include <string>

namespace eleve::platform {

// Whether secrets can be kept here now (Linux: a secret service answers on
// the session's bus; Windows: always).
bool ProtectedStoreAvailable();

// The secret kept under name (ASCII letters, digits and dashes), or none.
std::optional<std::string> LoadProtectedSecret(const std::string& name);

// Keeps secret under name, replacing an earlier one; false when it cannot.
bool SaveProtectedSecret(const std::string& name, const std::string& secret);

// Removes what is kept under name; nothing kept is no failure.
void ForgetProtectedSecret(const std::string& name);

}  // namespace eleve::platform
