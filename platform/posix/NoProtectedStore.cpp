#include "platform/ProtectedStore.h"

// A build without the secret service's library keeps nothing: the window
// then offers no remembering.
namespace eleve::platform {

bool ProtectedStoreAvailable() { return false; }
std::optional<std::string> LoadProtectedSecret(const std::string&) { return std::nullopt; }
bool SaveProtectedSecret(const std::string&, const std::string&) { return false; }
void ForgetProtectedSecret(const std::string&) {}

}  // namespace eleve::platform
