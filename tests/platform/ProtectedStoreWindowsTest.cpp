// The system's data protection as the window keeps a remembered login with
// it on Windows (run under wine): the secret comes back whole, and the file
// under the user's application data folder holds no byte sequence of it.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "platform/ProtectedStore.h"

namespace eleve::platform {

namespace {

std::string RandomText(const char* prefix) {
  std::random_device device;
  std::string text = prefix;
  for (int i = 0; i < 20; ++i) text.push_back("0123456789abcdef"[device() % 16]);
  return text;
}

std::filesystem::path AppData() {
  const wchar_t* folder = _wgetenv(L"APPDATA");
  return folder != nullptr ? std::filesystem::path(folder) : std::filesystem::path();
}

std::string Bytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

TEST(ProtectedStoreWindows, TheSealedFileHoldsNoByteOfTheSecret) {
  ASSERT_TRUE(ProtectedStoreAvailable());
  const std::string name = RandomText("test-");
  const std::string secret = "SYSDBA\n" + RandomText("Pw-");
  ASSERT_TRUE(SaveProtectedSecret(name, secret));
  EXPECT_EQ(LoadProtectedSecret(name), secret);

  ASSERT_FALSE(AppData().empty());
  const std::filesystem::path file = AppData() / "eleve-transfer" / (name + ".bin");
  ASSERT_TRUE(std::filesystem::exists(file)) << file.string();
  const std::string stored = Bytes(file);
  EXPECT_FALSE(stored.empty());
  // Neither the whole secret nor any run of 6 of its bytes, nor its UTF-16 form.
  for (size_t at = 0; at + 6 <= secret.size(); ++at) {
    EXPECT_EQ(stored.find(secret.substr(at, 6)), std::string::npos) << "bytes " << at << " of the secret";
  }
  std::string wide;
  for (char c : secret.substr(7, 8)) {
    wide.push_back(c);
    wide.push_back('\0');
  }
  EXPECT_EQ(stored.find(wide), std::string::npos);

  // Another secret under the same name takes its place.
  ASSERT_TRUE(SaveProtectedSecret(name, "ADMIN\nx"));
  EXPECT_EQ(LoadProtectedSecret(name), std::string("ADMIN\nx"));

  ForgetProtectedSecret(name);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(LoadProtectedSecret(name), std::nullopt);
  ForgetProtectedSecret(name);  // nothing kept: no failure
}

TEST(ProtectedStoreWindows, ADamagedFileGivesNoSecret) {
  const std::string name = RandomText("test-");
  ASSERT_TRUE(SaveProtectedSecret(name, "SYSDBA\nPw-x"));
  const std::filesystem::path file = AppData() / "eleve-transfer" / (name + ".bin");
  {
    std::ofstream damaged(file, std::ios::binary | std::ios::trunc);
    damaged << "not sealed by the system";
  }
  EXPECT_EQ(LoadProtectedSecret(name), std::nullopt);
  ForgetProtectedSecret(name);
}

}  // namespace

}  // namespace eleve::platform
