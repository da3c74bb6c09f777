#pragma once
// A test suite that shares one local Firebird server, started once for the
// suite with a fresh random SYSDBA password; each test fails at once, with
// the reason, when the server could not start.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "LocalFirebirdServer.h"

namespace eleve {

// A password no test text holds by chance.
inline std::string RandomPassword() {
  std::random_device device;
  const char* digits = "0123456789abcdef";
  std::string password = "Pw-";
  for (int i = 0; i < 24; ++i) password.push_back(digits[device() % 16]);
  return password;
}

class ServerSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    password_ = RandomPassword();
    try {
      server_ = std::make_unique<LocalFirebirdServer>(password_);
    } catch (const std::exception& e) {
      startFailure_ = e.what();
    }
  }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override { ASSERT_TRUE(server_) << "the local Firebird server did not start: " << startFailure_; }

  static inline std::unique_ptr<LocalFirebirdServer> server_;
  static inline std::string password_;
  static inline std::string startFailure_;
};

}  // namespace eleve
