#include "platform/ProtectedStore.h"

#include <windows.h>
#include <dpapi.h>
#include <shlobj.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace eleve::platform {

namespace {

// %APPDATA%\eleve-transfer\<name>.bin: the user's own folder, which only
// that user (and the administrators) may read. Empty when it is not known.
std::filesystem::path SecretFile(const std::string& name) {
  PWSTR folder = nullptr;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder))) {
    CoTaskMemFree(folder);
    return {};
  }
  std::filesystem::path path(folder);
  CoTaskMemFree(folder);
  return path / L"eleve-transfer" / std::filesystem::path(name + ".bin");
}

// A blob the system allocated, freed with LocalFree; wiped first when it
// held a secret.
struct SystemBlob {
  DATA_BLOB blob{};
  bool secret = false;
  ~SystemBlob() {
    if (blob.pbData == nullptr) return;
    if (secret) SecureZeroMemory(blob.pbData, blob.cbData);
    LocalFree(blob.pbData);
  }
};

}  // namespace

bool ProtectedStoreAvailable() { return !SecretFile("probe").empty(); }

// The file holds what CryptProtectData sealed for this user: only this
// user's logon opens it again, on this machine (or on the user's roaming
// profile).
std::optional<std::string> LoadProtectedSecret(const std::string& name) {
  const std::filesystem::path path = SecretFile(name);
  if (path.empty()) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::vector<char> sealed((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  DATA_BLOB in{static_cast<DWORD>(sealed.size()), reinterpret_cast<BYTE*>(sealed.data())};
  SystemBlob out;
  out.secret = true;
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out.blob)) {
    return std::nullopt;
  }
  return std::string(reinterpret_cast<const char*>(out.blob.pbData), out.blob.cbData);
}

bool SaveProtectedSecret(const std::string& name, const std::string& secret) {
  const std::filesystem::path path = SecretFile(name);
  if (path.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) return false;
  DATA_BLOB in{static_cast<DWORD>(secret.size()), reinterpret_cast<BYTE*>(const_cast<char*>(secret.data()))};
  SystemBlob out;
  if (!CryptProtectData(&in, L"eleve-transfer", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out.blob)) {
    return false;
  }
  // Written beside and put in place, so that a failure leaves no half file.
  std::filesystem::path part = path;
  part += L".new";
  {
    std::ofstream file(part, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.blob.pbData), static_cast<std::streamsize>(out.blob.cbData));
    if (!file.flush()) return false;
  }
  std::filesystem::rename(part, path, error);
  if (error) std::filesystem::remove(part, error);
  return !error;
}

void ForgetProtectedSecret(const std::string& name) {
  const std::filesystem::path path = SecretFile(name);
  if (path.empty()) return;
  std::error_code error;
  std::filesystem::remove(path, error);
}

}  // namespace eleve::platform
