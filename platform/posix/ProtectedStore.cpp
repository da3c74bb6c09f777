#include "platform/ProtectedStore.h"

#include <libsecret/secret.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace eleve::platform {

namespace {

// Our secrets in the secret service: one attribute, the secret's name.
const SecretSchema* Schema() {
  static const SecretSchema schema = {
      "org.eleve_transfer.Secret",
      SECRET_SCHEMA_NONE,
      {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

// Whether the session has a bus of its own. Without one the bus library
// would try to start one (through the X display), which is not ours to do.
bool SessionBusKnown() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return false;
  struct stat info {};
  return stat((std::string(runtime) + "/bus").c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

struct ErrorHolder {
  GError* error = nullptr;
  ~ErrorHolder() {
    if (error != nullptr) g_error_free(error);
  }
};

}  // namespace

bool ProtectedStoreAvailable() {
  if (!SessionBusKnown()) return false;
  ErrorHolder failure;
  // Opens a session with the service, which starts it where the bus can.
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &failure.error);
  if (service == nullptr) return false;
  g_object_unref(service);
  return failure.error == nullptr;
}

std::optional<std::string> LoadProtectedSecret(const std::string& name) {
  if (!SessionBusKnown()) return std::nullopt;
  ErrorHolder failure;
  gchar* secret = secret_password_lookup_sync(Schema(), nullptr, &failure.error, "name", name.c_str(), nullptr);
  if (secret == nullptr) return std::nullopt;
  std::optional<std::string> value(secret);
  secret_password_free(secret);  // wipes it
  return value;
}

bool SaveProtectedSecret(const std::string& name, const std::string& secret) {
  if (!SessionBusKnown()) return false;
  ErrorHolder failure;
  const std::string label = "eleve-transfer: " + name;
  return secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr,
                                    &failure.error, "name", name.c_str(), nullptr) != FALSE;
}

void ForgetProtectedSecret(const std::string& name) {
  if (!SessionBusKnown()) return;
  ErrorHolder failure;
  secret_password_clear_sync(Schema(), nullptr, &failure.error, "name", name.c_str(), nullptr);
}

}  // namespace eleve::platform
