#include "platform/VirtualStore.h"

namespace eleve::platform {

// No system here keeps per-user copies of files a program may not write.
std::string VirtualStoreCopy(const std::string&) { return {}; }
std::string VirtualStoreCopy(const std::string&, const std::string&) { return {}; }

}  // namespace eleve::platform
