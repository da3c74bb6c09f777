#pragma once
// The Firebird client library, loaded with dlopen when the first connection is
// made, and the small handles that own its interfaces and end them on scope exit.

#include <firebird/Interface.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace eleve {

// The loaded client library with its master interface. Shared by every handle
// made through it so the library outlives them.
class FirebirdClient {
 public:
  // Loads the client library (before that, points FIREBIRD_LOCK at a folder of
  // the user's own when the default lock folder is not writable and the user
  // set none). Raises DataError when the library or its entry point is missing.
  static std::shared_ptr<const FirebirdClient> Load(const std::string& library = "libfbclient.so.2");
  ~FirebirdClient();
  FirebirdClient(const FirebirdClient&) = delete;
  FirebirdClient& operator=(const FirebirdClient&) = delete;

  Firebird::IMaster* Master() const { return master_; }
  Firebird::IUtil* Util() const { return util_; }

 private:
  FirebirdClient(void* library, Firebird::IMaster* master);
  void* library_;
  Firebird::IMaster* master_;
  Firebird::IUtil* util_;
};

// A status vector of the client; Check turns a recorded failure into a
// DataError whose text is `context: <the client's message>`.
class FirebirdStatus {
 public:
  explicit FirebirdStatus(const FirebirdClient& client);
  ~FirebirdStatus();
  FirebirdStatus(const FirebirdStatus&) = delete;
  FirebirdStatus& operator=(const FirebirdStatus&) = delete;

  Firebird::CheckStatusWrapper* get() { return &wrapper_; }
  bool Failed() const;
  std::string Message() const;
  // Raises DataError when the last call failed, then clears the status.
  void Check(std::string_view context);

 private:
  const FirebirdClient& client_;
  Firebird::IStatus* status_;
  Firebird::CheckStatusWrapper wrapper_;
};

// Owns an interface that ends with release() only (provider, metadata, builder).
template <class T>
class FirebirdRef {
 public:
  FirebirdRef() = default;
  explicit FirebirdRef(T* p) : p_(p) {}
  ~FirebirdRef() { reset(); }
  FirebirdRef(FirebirdRef&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  FirebirdRef& operator=(FirebirdRef&& o) noexcept {
    if (this != &o) { reset(); p_ = o.p_; o.p_ = nullptr; }
    return *this;
  }
  void reset(T* p = nullptr) {
    if (p_) p_->release();
    p_ = p;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// Owns one interface of the client that ends with a call of its own
// (detach, rollback, free, close): End makes that call and, should it fail,
// releases the interface instead. Moves, never copies; ends on destruction.
// EndCall is the interface's ending call, one of firebird_end below.
template <class T, void (*EndCall)(T*, Firebird::CheckStatusWrapper*)>
class FirebirdHandle {
 public:
  FirebirdHandle() = default;
  FirebirdHandle(std::shared_ptr<const FirebirdClient> client, T* p) : client_(std::move(client)), p_(p) {}
  ~FirebirdHandle() { End(); }
  FirebirdHandle(FirebirdHandle&& o) noexcept : client_(std::move(o.client_)), p_(std::exchange(o.p_, nullptr)) {}
  FirebirdHandle& operator=(FirebirdHandle&& o) noexcept {
    if (this != &o) {
      End();
      client_ = std::move(o.client_);
      p_ = std::exchange(o.p_, nullptr);
    }
    return *this;
  }

  // Ends the interface; no effect when there is none.
  void End() noexcept {
    if (p_ == nullptr) return;
    FirebirdStatus status(*client_);
    EndCall(p_, status.get());
    if (status.Failed()) p_->release();
    p_ = nullptr;
  }

  // Lets go of an interface that a call of its own has already ended.
  void Forget() noexcept { p_ = nullptr; }

  T* get() const { return p_; }
  const FirebirdClient& Client() const { return *client_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  std::shared_ptr<const FirebirdClient> client_;
  T* p_ = nullptr;
};

// The ending call of each interface a FirebirdHandle owns.
namespace firebird_end {
inline void Detach(Firebird::IAttachment* a, Firebird::CheckStatusWrapper* s) { a->detach(s); }
inline void Rollback(Firebird::ITransaction* t, Firebird::CheckStatusWrapper* s) { t->rollback(s); }
inline void Free(Firebird::IStatement* st, Firebird::CheckStatusWrapper* s) { st->free(s); }
inline void Close(Firebird::IResultSet* r, Firebird::CheckStatusWrapper* s) { r->close(s); }
inline void DetachService(Firebird::IService* v, Firebird::CheckStatusWrapper* s) { v->detach(s); }
}  // namespace firebird_end

// An attachment to a database; detached on destruction.
using FirebirdAttachment = FirebirdHandle<Firebird::IAttachment, &firebird_end::Detach>;
// A transaction; rolled back on destruction unless committed.
using FirebirdTransaction = FirebirdHandle<Firebird::ITransaction, &firebird_end::Rollback>;
// A prepared statement; freed on destruction.
using FirebirdStatement = FirebirdHandle<Firebird::IStatement, &firebird_end::Free>;
// An open cursor of a statement; closed on destruction.
using FirebirdCursor = FirebirdHandle<Firebird::IResultSet, &firebird_end::Close>;
// An attachment to a service manager; detached on destruction.
using FirebirdService = FirebirdHandle<Firebird::IService, &firebird_end::DetachService>;

// Commits the transaction; raises DataError (after rolling back). The
// transaction is gone either way.
void FirebirdCommit(FirebirdTransaction& transaction);

// The user name the database is opened as: ISC_USER, or "SYSDBA" when unset.
std::string FirebirdUserName();

// The parameter block of an attachment: version, then the user name from
// ISC_USER (default "SYSDBA") and the password from ISC_PASSWORD (empty when
// unset), exactly these two items in this order.
std::string FirebirdLoginBlock();

// The attachment item that bounds the wait for a server to answer a connect.
std::string FirebirdConnectTimeoutItem(int seconds);

// Attaches to `path` (a plain path through the embedded engine, host:path
// through a server) with the login block plus `extraItems` (raw DPB items).
// Raises DataError "Cannot open the database <path>: <reason>".
FirebirdAttachment FirebirdAttach(const std::shared_ptr<const FirebirdClient>& client,
                                  const std::string& path, std::string_view extraItems = {});

// Creates a new database file at `path` with the login block plus `extraItems`.
FirebirdAttachment FirebirdCreate(const std::shared_ptr<const FirebirdClient>& client,
                                  const std::string& path, std::string_view extraItems = {});

}  // namespace eleve
