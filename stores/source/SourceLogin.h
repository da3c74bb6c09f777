#pragma once
// The user name and password the source connection logs in with, and where
// they come from first: the environment, as the server's own tools read it.

#include <optional>
#include <string>

namespace eleve {

// A user name and password; the password's bytes are wiped from memory when
// the login goes (copies wipe their own).
struct SourceLogin {
  std::string user;
  std::string password;

  SourceLogin() = default;
  SourceLogin(std::string userName, std::string secret) : user(std::move(userName)), password(std::move(secret)) {}
  SourceLogin(const SourceLogin&) = default;
  SourceLogin& operator=(const SourceLogin& other);
  SourceLogin(SourceLogin&& other) noexcept;
  SourceLogin& operator=(SourceLogin&& other) noexcept;
  ~SourceLogin();
};

// Overwrites every byte a text holds, its unused capacity included, then empties it.
void WipeText(std::string& text) noexcept;

// The user name the database is opened as when nothing else says: ISC_USER,
// or "SYSDBA" when unset.
std::string DefaultSourceUserName();

// The login the environment gives (ISC_USER, default "SYSDBA", and
// ISC_PASSWORD), or none when ISC_PASSWORD is unset.
std::optional<SourceLogin> EnvironmentLogin();

}  // namespace eleve
