#pragma once
// The source login the window remembers on this computer for this user, in
// the system's protected store (platform/ProtectedStore.h), for both front
// ends. The headless command never remembers.

#include <optional>

#include "source/SourceLogin.h"

namespace eleve {

// Whether a login can be remembered here now: the window offers it only then.
bool CanRememberLogin();
// The remembered login, or none.
std::optional<SourceLogin> RememberedLogin();
// Remembers login in place of any earlier one; false when it cannot.
bool RememberLogin(const SourceLogin& login);
// Forgets the remembered login, if any.
void ForgetRememberedLogin();

}  // namespace eleve
