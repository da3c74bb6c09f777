#include "platform/DatabaseEngine.h"

#include "platform/Process.h"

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

}  // namespace eleve::platform
