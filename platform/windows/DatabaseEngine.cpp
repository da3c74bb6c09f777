#include "platform/DatabaseEngine.h"

#include <windows.h>

#include "platform/Process.h"
#include "platform/windows/WideText.h"

namespace eleve::platform {

// A Windows client keeps its lock files where its own settings say: there is
// no shared folder of another user to step around.
void PrepareEngineLockFolder() {}

std::string EngineLockFolder() {
  auto chosen = EnvironmentValue("FIREBIRD_LOCK");
  if (chosen && !chosen->empty()) return *chosen;
  auto data = EnvironmentValue("ProgramData");
  return (data ? *data : std::string("C:\\ProgramData")) + "\\firebird";
}

// The client reads a database path as 8-bit text in the system's ANSI code
// page, as the original program handed it; nothing changes meanwhile.
struct ClientPathText::Held {};

ClientPathText::ClientPathText() : held_(std::make_unique<Held>()) {}

ClientPathText::~ClientPathText() = default;

std::string ClientPathText::Encode(const std::string& utf8) const {
  const std::wstring wide = WideFromUtf8(utf8);
  if (wide.empty()) return {};
  BOOL lacking = FALSE;
  const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, &lacking);
  if (length <= 0 || lacking) return {};  // a character the code page lacks: no look-alike
  std::string bytes(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), bytes.data(), length,
                      nullptr, &lacking);
  return bytes;
}

}  // namespace eleve::platform
