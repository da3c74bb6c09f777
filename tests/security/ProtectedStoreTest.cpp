// The login the window remembers, in the system's protected store: on Linux
// the secret service of a session bus that the test's wrapper
// (with-secret-service.sh) starts with a keyring in a home folder of its own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "RememberedLogin.h"
#include "ServerSuite.h"

namespace eleve {

namespace {

// Where the wrapper put the keyring; empty when the test runs without it.
std::string SecretHome() {
  const char* home = std::getenv("ELEVE_SECRET_HOME");
  return home != nullptr ? home : "";
}

// Every file under folder holding needle's bytes.
std::vector<std::string> FilesHolding(const std::string& folder, const std::string& needle) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.find(needle) != std::string::npos) found.push_back(entry.path().string());
  }
  return found;
}

TEST(ProtectedStore, TheSecretServiceKeepsTheLoginAndItsFilesHoldNoPassword) {
  if (SecretHome().empty()) GTEST_SKIP() << "run without a secret service (with-secret-service.sh starts one)";
  ASSERT_TRUE(CanRememberLogin()) << "the session's secret service does not answer";
  const std::string password = RandomPassword();
  ASSERT_TRUE(RememberLogin(SourceLogin("SYSDBA", password)));
  const std::optional<SourceLogin> back = RememberedLogin();
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->user, "SYSDBA");
  EXPECT_EQ(back->password, password);
  // A second login takes the first one's place.
  const std::string other = RandomPassword();
  ASSERT_TRUE(RememberLogin(SourceLogin("ADMIN", other)));
  EXPECT_EQ(RememberedLogin()->user, "ADMIN");
  EXPECT_EQ(RememberedLogin()->password, other);
  EXPECT_EQ(FilesHolding(SecretHome(), other), std::vector<std::string>{}) << "the password is kept in the clear";
  EXPECT_EQ(FilesHolding(SecretHome(), password), std::vector<std::string>{});
  ForgetRememberedLogin();
  EXPECT_FALSE(RememberedLogin().has_value());
  ForgetRememberedLogin();  // nothing kept: no failure
}

TEST(ProtectedStore, WithoutASessionBusNothingIsOfferedOrKept) {
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string savedBus = bus != nullptr ? bus : "";
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string savedRuntime = runtime != nullptr ? runtime : "";
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  setenv("XDG_RUNTIME_DIR", "/nonexistent", 1);
  EXPECT_FALSE(CanRememberLogin());
  EXPECT_FALSE(RememberLogin(SourceLogin("SYSDBA", "Pw-not-kept")));
  EXPECT_FALSE(RememberedLogin().has_value());
  if (!savedBus.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", savedBus.c_str(), 1);
  if (savedRuntime.empty()) {
    unsetenv("XDG_RUNTIME_DIR");
  } else {
    setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
  }
}

}  // namespace

}  // namespace eleve
