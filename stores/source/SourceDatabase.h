#pragma once
// The pedagogy database, read through the Firebird client: the connection
// `db` with its one transaction `tr`, the datasets that run a select statement
// and stand on a current row, and the one-row count query. Only ever read;
// the transaction is never committed and ends by rollback.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace eleve {

class SourceDatabase;
class SourceDataset;

// The longest wait for a database server to answer a connect (host:path
// sources), in seconds: a host that is down or silent gives a failure then.
constexpr int kServerConnectTimeoutSeconds = 10;
// The longest wait for the embedded engine to attach a plain path, in
// seconds: past it, its lock files are taken to be held by a stopped run
// (EngineBlocked).
constexpr int kEngineAttachLimitSeconds = 20;

// The value of one column of a dataset's current row. NULL (or no current
// row) reads as empty text, 0.0 or 0.
class SourceField {
 public:
  std::string AsString() const;  // UTF-8, trailing blanks removed
  double AsFloat() const;
  int32_t AsInteger() const;
  bool IsNull() const;

  struct Value;  // the column's type and raw value, defined by the implementation
  explicit SourceField(std::shared_ptr<const Value> value);

 private:
  std::shared_ptr<const Value> value_;
};

// The connection `db` and its default transaction `tr`.
class SourceDatabase {
 public:
  SourceDatabase();
  ~SourceDatabase();  // rolls back an active transaction and disconnects
  SourceDatabase(const SourceDatabase&) = delete;
  SourceDatabase& operator=(const SourceDatabase&) = delete;

  // The database path; plain paths use the embedded engine, host:path a server.
  void SetDBName(const std::string& path);  // only while disconnected
  const std::string& DBName() const;

  void Open();   // connects; no effect when connected; raises DataError
  void Close();  // closes every dataset, rolls back tr, disconnects
  bool Connected() const;

  void StartTransaction();  // starts tr unless it is active
  bool InTransaction() const;

 private:
  // The inside (SourceDatabaseImpl.h) is the store's own: its statements
  // (SourceCursor) live on the connection.
  friend class SourceCursor;
  struct Impl;
  Impl& impl();
  std::unique_ptr<Impl> impl_;
};

// A dataset (`TOTB`, `TotC`, `TOTE`, `TOTN`): a select statement with a
// current row, optionally following a master dataset through a parameter
// named after one of the master's columns (":INDC", ":ID").
class SourceDataset {
 public:
  SourceDataset(SourceDatabase& db, std::string name, std::string sql,
                SourceDataset* master = nullptr);
  ~SourceDataset();
  SourceDataset(const SourceDataset&) = delete;
  SourceDataset& operator=(const SourceDataset&) = delete;

  void Open();   // runs the statement unless open; first row current
  void Close();  // drops the rows; a detail closes with it
  void First();
  void Next();   // past the last row sets Eof; the last row stays current
  bool Eof() const;
  bool Active() const;

  // Raises DataError "<name>: Field '<column>' not found" for an unknown column.
  SourceField FieldByName(std::string_view column) const;
  const std::string& Name() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The one-row query (`fibQuery`).
class SourceQuery {
 public:
  SourceQuery(SourceDatabase& db, std::string name, std::string sql);
  ~SourceQuery();
  SourceQuery(const SourceQuery&) = delete;
  SourceQuery& operator=(const SourceQuery&) = delete;

  void ExecQuery();  // runs in tr (which must be active), fetches the first row
  void Close();
  SourceField FieldByName(std::string_view column) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace eleve
