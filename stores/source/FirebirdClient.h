#pragma once
// The Firebird client library, loaded with dlopen when the first connection is
// made, and the small handles that own its interfaces and end them on scope exit.

#include <firebird/Interface.h>

#include <memory>
#include <string>
#include <string_view>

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

// An attachment to a database; detaches on destruction.
class FirebirdAttachment {
 public:
  FirebirdAttachment() = default;
  FirebirdAttachment(std::shared_ptr<const FirebirdClient> client, Firebird::IAttachment* a)
      : client_(std::move(client)), p_(a) {}
  ~FirebirdAttachment() { Detach(); }
  FirebirdAttachment(FirebirdAttachment&& o) noexcept;
  FirebirdAttachment& operator=(FirebirdAttachment&& o) noexcept;
  void Detach() noexcept;
  Firebird::IAttachment* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  std::shared_ptr<const FirebirdClient> client_;
  Firebird::IAttachment* p_ = nullptr;
};

// A transaction; rolled back on destruction unless committed.
class FirebirdTransaction {
 public:
  FirebirdTransaction() = default;
  FirebirdTransaction(std::shared_ptr<const FirebirdClient> client, Firebird::ITransaction* t)
      : client_(std::move(client)), p_(t) {}
  ~FirebirdTransaction() { Rollback(); }
  FirebirdTransaction(FirebirdTransaction&& o) noexcept;
  FirebirdTransaction& operator=(FirebirdTransaction&& o) noexcept;
  void Rollback() noexcept;
  void Commit();  // raises DataError; the transaction is gone either way
  Firebird::ITransaction* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  std::shared_ptr<const FirebirdClient> client_;
  Firebird::ITransaction* p_ = nullptr;
};

// A prepared statement; freed on destruction.
class FirebirdStatement {
 public:
  FirebirdStatement() = default;
  FirebirdStatement(std::shared_ptr<const FirebirdClient> client, Firebird::IStatement* s)
      : client_(std::move(client)), p_(s) {}
  ~FirebirdStatement() { Free(); }
  FirebirdStatement(FirebirdStatement&& o) noexcept;
  FirebirdStatement& operator=(FirebirdStatement&& o) noexcept;
  void Free() noexcept;
  Firebird::IStatement* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  std::shared_ptr<const FirebirdClient> client_;
  Firebird::IStatement* p_ = nullptr;
};

// An open cursor of a statement; closed on destruction.
class FirebirdCursor {
 public:
  FirebirdCursor() = default;
  FirebirdCursor(std::shared_ptr<const FirebirdClient> client, Firebird::IResultSet* r)
      : client_(std::move(client)), p_(r) {}
  ~FirebirdCursor() { Close(); }
  FirebirdCursor(FirebirdCursor&& o) noexcept;
  FirebirdCursor& operator=(FirebirdCursor&& o) noexcept;
  void Close() noexcept;
  Firebird::IResultSet* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  std::shared_ptr<const FirebirdClient> client_;
  Firebird::IResultSet* p_ = nullptr;
};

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
