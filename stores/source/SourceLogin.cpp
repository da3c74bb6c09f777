#include "source/SourceLogin.h"

#include <algorithm>
#include <cstdlib>

namespace eleve {

void WipeText(std::string& text) noexcept {
  // The whole buffer, so that bytes of a longer value once held there go too.
  text.resize(text.capacity());
  std::fill(text.begin(), text.end(), '\0');
  text.clear();
}

SourceLogin& SourceLogin::operator=(const SourceLogin& other) {
  if (this != &other) {
    WipeText(password);
    user = other.user;
    password = other.password;
  }
  return *this;
}

SourceLogin::SourceLogin(SourceLogin&& other) noexcept
    : user(std::move(other.user)), password(other.password) {
  WipeText(other.password);
}

SourceLogin& SourceLogin::operator=(SourceLogin&& other) noexcept {
  if (this != &other) {
    WipeText(password);
    user = std::move(other.user);
    password = other.password;
    WipeText(other.password);
  }
  return *this;
}

SourceLogin::~SourceLogin() { WipeText(password); }

// The user name and password go to the client as the environment holds
// them, the bytes the client's own tools read from the same variables.
std::string DefaultSourceUserName() {
  const char* user = std::getenv("ISC_USER");
  return user != nullptr && *user != '\0' ? user : "SYSDBA";
}

std::optional<SourceLogin> EnvironmentLogin() {
  const char* password = std::getenv("ISC_PASSWORD");
  if (password == nullptr) return std::nullopt;
  return SourceLogin(DefaultSourceUserName(), password);
}

}  // namespace eleve
