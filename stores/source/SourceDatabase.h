#pragma once
// The pedagogy database, read through the Firebird client: the connection
// `db` with its one transaction `tr`, the datasets that run a select statement
// and stand on a current row, and the one-row count query. Only ever read;
// the transaction is never committed and ends by rollback.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/RegionalSettings.h"
#include "source/SourceLogin.h"

namespace eleve {

class SourceCursor;
class SourceDatabase;
class SourceDataset;

// The longest wait for a database server to answer a connect (host:path
// sources), in seconds: a host that is down or silent gives a failure then.
constexpr int kServerConnectTimeoutSeconds = 10;
// The longest wait for the embedded engine to attach a plain path, in
// seconds: past it, its lock files are taken to be held by a stopped run
// (EngineBlocked).
constexpr int kEngineAttachLimitSeconds = 20;

// The value of one column of a dataset's current row, as it was when read.
// NULL (or no current row) reads as empty text, 0.0 or 0.
class SourceField {
 public:
  std::string AsString() const&;  // UTF-8, trailing blanks removed
  std::string AsString() &&;      // the same, the text moved out of a field read for it
  double AsFloat() const;
  int32_t AsInteger() const;
  bool IsNull() const;

  // The value of the column as the store reads it from a row, before it is
  // turned into text, a number or an integer. Kept in the field itself, so a
  // read makes no allocation of its own but for a long text.
  struct Value {
    enum class Kind { kNull, kText, kInteger, kScaled, kFloat, kDate, kTime, kTimestamp, kBoolean, kUnsupported };
    // The longest column name the client describes.
    static constexpr size_t kNameSize = 32;

    Kind kind = Kind::kNull;
    int scale = 0;
    unsigned sqlType = 0;  // kUnsupported: the client's type number
    int64_t integer = 0;   // kInteger, kBoolean; kScaled: integer * 10^scale
    double real = 0;       // kFloat
    CivilDateTime date{};  // kDate, kTime, kTimestamp
    std::string text;      // kText: UTF-8, as stored (blanks kept)
    // The column's name, for failure texts.
    char column[kNameSize];
    uint8_t columnLength = 0;
    std::string_view Column() const { return {column, columnLength}; }
  };

 private:
  friend class SourceCursor;  // fills the value in place as it reads a row
  SourceField() = default;
  Value value_;
};

// A column of a dataset, named once and read many times: its position in the
// statement's rows is found at the first read, and again only once the
// statement has been prepared anew (on a later connection), so a read skips
// the search by name. Made by SourceDataset::Column; the dataset outlives it.
class SourceColumn {
 public:
  // The current row's value, as FieldByName of the same name gives it (the
  // same failure for a column the statement lacks).
  SourceField Field() const;
  const std::string& Name() const { return name_; }

 private:
  friend class SourceDataset;
  SourceColumn(const SourceCursor& cursor, std::string name) : cursor_(&cursor), name_(std::move(name)) {}

  const SourceCursor* cursor_;
  std::string name_;
  mutable size_t index_ = 0;
  mutable uint64_t preparation_ = 0;  // the statement's preparation index_ belongs to; 0: none yet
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
  // The login of the next connect; none: the environment's (ISC_USER,
  // ISC_PASSWORD). Only while disconnected.
  void SetLogin(std::optional<SourceLogin> login);

  // Connects; no effect when connected. Raises DataError, LoginRefused
  // (source/FirebirdClient.h) when the server refused the login.
  void Open();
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
  // The column of that name, to read the current row by many times; the
  // name is looked for at the first read.
  SourceColumn Column(std::string_view column) const;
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
