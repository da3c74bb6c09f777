/*
 * Decides whether a source needs the extra note: server paths are ruled out before any version is
 * read, then the on-disk version is tested.
 */
#include "OldSourceNote.h"

#include "source/FirebirdPath.h"
#include "source/OdsHeader.h"

namespace eleve {

std::optional<std::string> OldSourceNote(const std::string& path) {
  if (IsServerDatabasePath(path)) return std::nullopt;
  const std::optional<OdsVersion> version = ReadOdsVersion(path);
  // A version that could not be read gives no note either.
  if (!version || EngineOpensOds(*version)) return std::nullopt;
  return "بنية الملف على القرص " + OdsText(*version) + " (عهد " + OdsEra(*version) +
         ") لا يفتحها هذا البرنامج: أعط مسار الخادم الذي يخدم الملف (مثل host:C:\\KORVAN3\\data.ib)"
         " أو نسخة احتياطية gbak تصنع على جهاز المؤسسة";
}

}  // namespace eleve
