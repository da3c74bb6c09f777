#pragma once
// An attach that gives up after a time limit. The embedded engine waits
// without end for a lock file that another process holds (a run stopped or
// hung while holding it), and every later run on the machine would wait too.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/DataError.h"
#include "source/FirebirdClient.h"

namespace eleve {

// The engine did not answer within the limit: names the lock folder it waits on.
class EngineBlocked : public DataError {
 public:
  explicit EngineBlocked(std::string lockFolder);
  const std::string& LockFolder() const { return lockFolder_; }

 private:
  std::string lockFolder_;
};

// connect (an attach or a create) on a thread of its own, waited for at most
// limit; then EngineBlocked. The abandoned call ends on its thread whenever
// the engine lets it, and detaches whatever it got there.
FirebirdAttachment ConnectWithin(std::function<FirebirdAttachment()> connect, std::chrono::milliseconds limit);

// FirebirdAttach within limit (ConnectWithin), logging in with `login`
// (none: the environment's).
FirebirdAttachment AttachWithin(const std::shared_ptr<const FirebirdClient>& client, const std::string& path,
                                const std::string& extraItems, std::chrono::milliseconds limit,
                                const std::optional<SourceLogin>& login = std::nullopt);

}  // namespace eleve
