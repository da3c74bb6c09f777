/*
 * Runs a blocking connect on a detached thread and waits for it up to a limit. Both threads hold
 * one shared outcome, whose mutex settles whether the result is handed over or the wait was given
 * up first.
 */
#include "source/BoundedAttach.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/DatabaseEngine.h"

namespace eleve {

EngineBlocked::EngineBlocked(std::string lockFolder)
    : DataError("The database engine waited too long for its lock files in " + lockFolder),
      lockFolder_(std::move(lockFolder)) {}

namespace {

// What the attaching thread and the waiting one share; the last to let go frees it.
struct AttachOutcome {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  bool abandoned = false;
  std::optional<FirebirdAttachment> attachment;
  std::exception_ptr failure;
};

}  // namespace

FirebirdAttachment ConnectWithin(std::function<FirebirdAttachment()> connect, std::chrono::milliseconds limit) {
  auto outcome = std::make_shared<AttachOutcome>();
  std::thread([outcome, connect = std::move(connect)] {
    // Declared before the lock, so it is destroyed after it: an abandoned attachment detaches with
    // the mutex already released.
    std::optional<FirebirdAttachment> attachment;
    std::exception_ptr failure;
    try {
      attachment.emplace(connect());
    } catch (...) {
      failure = std::current_exception();
    }
    std::lock_guard lock(outcome->mutex);
    outcome->finished = true;
    if (outcome->abandoned) return;  // nobody waits: the attachment detaches here
    outcome->attachment = std::move(attachment);
    outcome->failure = failure;
    outcome->done.notify_one();
  }).detach();

  std::unique_lock lock(outcome->mutex);
  // The predicate covers a connect that finished before the wait began, and spurious wakeups. On a
  // timeout the mutex is held again, so abandoned is set before the thread can look at it.
  if (!outcome->done.wait_for(lock, limit, [&] { return outcome->finished; })) {
    outcome->abandoned = true;
    throw EngineBlocked(platform::EngineLockFolder());
  }
  if (outcome->failure) std::rethrow_exception(outcome->failure);
  return std::move(*outcome->attachment);
}

FirebirdAttachment AttachWithin(const std::shared_ptr<const FirebirdClient>& client, const std::string& path,
                                const std::string& extraItems, std::chrono::milliseconds limit,
                                const std::optional<SourceLogin>& login) {
  // Captured by value, since the thread may outlive this call and its arguments; the login pointer
  // refers to the closure's own copy.
  return ConnectWithin(
      [client, path, extraItems, login] { return FirebirdAttach(client, path, extraItems, login ? &*login : nullptr); },
      limit);
}

}  // namespace eleve
