#include "RememberedLogin.h"

#include "platform/ProtectedStore.h"

namespace eleve {

namespace {

// The one name the login is kept under.
const char* const kSecretName = "database-login";

}  // namespace

bool CanRememberLogin() { return platform::ProtectedStoreAvailable(); }

// Kept as one secret: the user name, a line end (which no user name holds),
// then the password.
std::optional<SourceLogin> RememberedLogin() {
  std::optional<std::string> secret = platform::LoadProtectedSecret(kSecretName);
  if (!secret) return std::nullopt;
  const size_t end = secret->find('\n');
  std::optional<SourceLogin> login;
  if (end != std::string::npos && end > 0) login.emplace(secret->substr(0, end), secret->substr(end + 1));
  WipeText(*secret);
  return login;
}

bool RememberLogin(const SourceLogin& login) {
  if (login.user.empty() || login.user.find('\n') != std::string::npos) return false;
  std::string secret = login.user + "\n" + login.password;
  const bool kept = platform::SaveProtectedSecret(kSecretName, secret);
  WipeText(secret);
  return kept;
}

void ForgetRememberedLogin() { platform::ForgetProtectedSecret(kSecretName); }

}  // namespace eleve
