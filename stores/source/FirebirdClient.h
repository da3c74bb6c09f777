#pragma once
// The database client library, loaded when the first connection is made and
// called through its classic C entry points, which every Firebird client and
// every InterBase client since 6 exports; and the small handles that own what
// it hands out and end it on scope exit.

#include <ibase.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/DataError.h"
#include "source/SourceLogin.h"

namespace eleve {

// No client library loads: names each place tried and what the system said.
class ClientLibraryMissing : public DataError {
 public:
  explicit ClientLibraryMissing(std::string tried)
      : DataError("Cannot load the database client library: " + tried), tried_(std::move(tried)) {}
  const std::string& Tried() const { return tried_; }

 private:
  std::string tried_;
};

// The server refused the connection's login: the user name is unknown or
// the password is wrong or missing. The text is the client's, without the password.
class LoginRefused : public DataError {
 public:
  explicit LoginRefused(const std::string& text) : DataError(text) {}
};

// The database is open in another program's engine: the engine locks the
// database file itself and refuses a second process.
class DatabaseHeldElsewhere : public DataError {
 public:
  explicit DatabaseHeldElsewhere(const std::string& message) : DataError(message) {}
};

namespace platform {
class SharedLibrary;
}

// The client's entry points the program calls, typed from the client's own
// header, so each has its calling convention (stdcall on 32-bit Windows but
// isc_start_transaction, which takes a variable list). `interpret`
// (fb_interpret) is missing from InterBase's clients; `interprete`
// (isc_interprete) then formats a status instead.
struct FirebirdApi {
  decltype(&isc_attach_database) attachDatabase = nullptr;
  decltype(&isc_create_database) createDatabase = nullptr;
  decltype(&isc_detach_database) detachDatabase = nullptr;
  decltype(&isc_start_transaction) startTransaction = nullptr;
  decltype(&isc_commit_transaction) commitTransaction = nullptr;
  decltype(&isc_rollback_transaction) rollbackTransaction = nullptr;
  decltype(&isc_dsql_allocate_statement) allocateStatement = nullptr;
  decltype(&isc_dsql_prepare) prepare = nullptr;
  decltype(&isc_dsql_describe) describe = nullptr;
  decltype(&isc_dsql_describe_bind) describeBind = nullptr;
  decltype(&isc_dsql_execute) execute = nullptr;
  decltype(&isc_dsql_execute_immediate) executeImmediate = nullptr;
  decltype(&isc_dsql_fetch) fetch = nullptr;
  decltype(&isc_dsql_free_statement) freeStatement = nullptr;
  decltype(&isc_service_attach) serviceAttach = nullptr;
  decltype(&isc_service_detach) serviceDetach = nullptr;
  decltype(&isc_service_start) serviceStart = nullptr;
  decltype(&isc_service_query) serviceQuery = nullptr;
  decltype(&fb_interpret) interpret = nullptr;
  ISC_LONG(ISC_EXPORT* interprete)(ISC_SCHAR*, ISC_STATUS**) = nullptr;
};

// The loaded client library with its entry points. Shared by every handle
// made through it so that they can always end what they own.
class FirebirdClient {
 public:
  // Points the engine at a lock folder the user can write, then loads the
  // first of the system's client library names that loads. Raises DataError
  // naming every name tried when none loads, or the entry point the library
  // lacks.
  static std::shared_ptr<const FirebirdClient> Load();
  static std::shared_ptr<const FirebirdClient> Load(const std::vector<std::string>& names);
  ~FirebirdClient();
  FirebirdClient(const FirebirdClient&) = delete;
  FirebirdClient& operator=(const FirebirdClient&) = delete;

  const FirebirdApi& Api() const { return api_; }
  // The name of the library that loaded.
  const std::string& LibraryName() const;

 private:
  FirebirdClient(std::unique_ptr<platform::SharedLibrary> library, const FirebirdApi& api);
  std::unique_ptr<platform::SharedLibrary> library_;
  FirebirdApi api_;
};

// The client's text of a failed status vector: its messages on one line,
// each after the first introduced by " -". Formatted by fb_interpret, or by
// isc_interprete when the client lacks it.
std::string FirebirdStatusText(const FirebirdApi& api, const ISC_STATUS* status);

// A status vector of the client; Check turns a recorded failure into a
// DataError whose text is `context: <the client's message>`.
class FirebirdStatus {
 public:
  explicit FirebirdStatus(const FirebirdClient& client) : client_(client) {}
  FirebirdStatus(const FirebirdStatus&) = delete;
  FirebirdStatus& operator=(const FirebirdStatus&) = delete;

  ISC_STATUS* get() { return vector_; }
  bool Failed() const { return vector_[0] == isc_arg_gds && vector_[1] != 0; }
  std::string Message() const { return FirebirdStatusText(client_.Api(), vector_); }
  // True when one of the failure's codes is code.
  bool Holds(ISC_STATUS code) const;
  // Raises DataError when the last call failed, then clears the status.
  void Check(std::string_view context);

 private:
  const FirebirdClient& client_;
  ISC_STATUS_ARRAY vector_{};
};

// Owns one handle of the client that ends with a call of its own (detach,
// rollback, drop, close): End makes that call, and the handle is let go of
// whether or not the call succeeds. Moves, never copies; ends on destruction.
// EndCall is the handle's ending call, one of firebird_end below. The
// client's calls take the handle's address: get() gives it.
template <class Handle, ISC_STATUS (*EndCall)(const FirebirdApi&, ISC_STATUS*, Handle*)>
class FirebirdHandle {
 public:
  FirebirdHandle() = default;
  FirebirdHandle(std::shared_ptr<const FirebirdClient> client, Handle handle)
      : client_(std::move(client)), handle_(handle) {}
  ~FirebirdHandle() { End(); }
  FirebirdHandle(FirebirdHandle&& o) noexcept
      : client_(std::move(o.client_)), handle_(std::exchange(o.handle_, Handle{})) {}
  FirebirdHandle& operator=(FirebirdHandle&& o) noexcept {
    if (this != &o) {
      End();
      client_ = std::move(o.client_);
      handle_ = std::exchange(o.handle_, Handle{});
    }
    return *this;
  }

  // Ends the handle; no effect when there is none.
  void End() noexcept {
    if (handle_ == Handle{}) return;
    ISC_STATUS_ARRAY status{};
    EndCall(client_->Api(), status, &handle_);
    handle_ = Handle{};
  }

  // Lets go of a handle that a call of its own has already ended.
  void Forget() noexcept { handle_ = Handle{}; }

  Handle* get() { return &handle_; }
  Handle value() const { return handle_; }
  const FirebirdClient& Client() const { return *client_; }
  const std::shared_ptr<const FirebirdClient>& SharedClient() const { return client_; }
  explicit operator bool() const { return handle_ != Handle{}; }

 private:
  std::shared_ptr<const FirebirdClient> client_;
  Handle handle_{};
};

// The ending call of each handle a FirebirdHandle owns.
namespace firebird_end {
inline ISC_STATUS Detach(const FirebirdApi& api, ISC_STATUS* s, isc_db_handle* h) {
  return api.detachDatabase(s, h);
}
inline ISC_STATUS Rollback(const FirebirdApi& api, ISC_STATUS* s, isc_tr_handle* h) {
  return api.rollbackTransaction(s, h);
}
inline ISC_STATUS Drop(const FirebirdApi& api, ISC_STATUS* s, isc_stmt_handle* h) {
  return api.freeStatement(s, h, DSQL_drop);
}
inline ISC_STATUS Close(const FirebirdApi& api, ISC_STATUS* s, isc_stmt_handle* h) {
  return api.freeStatement(s, h, DSQL_close);
}
inline ISC_STATUS DetachService(const FirebirdApi& api, ISC_STATUS* s, isc_svc_handle* h) {
  return api.serviceDetach(s, h);
}
}  // namespace firebird_end

// An attachment to a database; detached on destruction.
using FirebirdAttachment = FirebirdHandle<isc_db_handle, &firebird_end::Detach>;
// A transaction; rolled back on destruction unless committed.
using FirebirdTransaction = FirebirdHandle<isc_tr_handle, &firebird_end::Rollback>;
// A statement; dropped (freed) on destruction.
using FirebirdStatement = FirebirdHandle<isc_stmt_handle, &firebird_end::Drop>;
// The open cursor of an executed statement (a copy of the statement's
// handle); closed on destruction, the statement staying prepared. Ends
// before its statement does.
using FirebirdCursor = FirebirdHandle<isc_stmt_handle, &firebird_end::Close>;
// An attachment to a service manager; detached on destruction.
using FirebirdService = FirebirdHandle<isc_svc_handle, &firebird_end::DetachService>;

// Starts a transaction on the attachment with these parameter items (none:
// the client's default). Raises DataError "Cannot start a transaction: <reason>".
FirebirdTransaction FirebirdStartTransaction(FirebirdAttachment& attachment, std::string_view parameters);

// Commits the transaction; raises DataError (after rolling back). The
// transaction is gone either way.
void FirebirdCommit(FirebirdTransaction& transaction);

// The user name the database is opened as: ISC_USER, or "SYSDBA" when unset.
inline std::string FirebirdUserName() { return DefaultSourceUserName(); }

// The parameter block of an attachment: version, then the user name and the
// password, exactly these two items in this order. Without a login they come
// from ISC_USER (default "SYSDBA") and ISC_PASSWORD (empty when unset).
std::string FirebirdLoginBlock(const SourceLogin* login = nullptr);

// The attachment item that bounds the wait for a server to answer a connect.
std::string FirebirdConnectTimeoutItem(int seconds);

// Attaches to `path` (UTF-8; a plain path through the embedded engine,
// host:path through a server) with the login block plus `extraItems` (raw
// DPB items), logging in with `login` (none: the environment's). Raises
// DataError "Cannot open the database <path>: <reason>", LoginRefused when
// the server refused the login.
FirebirdAttachment FirebirdAttach(const std::shared_ptr<const FirebirdClient>& client,
                                  const std::string& path, std::string_view extraItems = {},
                                  const SourceLogin* login = nullptr);

// Creates a new database file at `path` with the login block plus `extraItems`.
FirebirdAttachment FirebirdCreate(const std::shared_ptr<const FirebirdClient>& client,
                                  const std::string& path, std::string_view extraItems = {});

}  // namespace eleve
