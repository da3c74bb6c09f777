#pragma once
// One statement of the pedagogy database with its current row: prepared once
// per connection, run with parameters, its rows fetched one at a time into
// one of two buffers (the current row stays whole while the next is fetched);
// the common part of the datasets and of the count query.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "source/FirebirdClient.h"
#include "source/FirebirdSqlda.h"
#include "source/SourceDatabase.h"

namespace eleve {

// The description of one column of a result row, as the client gives it,
// and where its value and NULL indicator sit in a row buffer.
struct SourceColumnType {
  std::string name;   // as selected, without table alias, upper case
  int type = 0;       // SQL_* without the nullable bit (sqltype)
  int subType = 0;    // sqlsubtype: a text's character set and collation
  int length = 0;     // sqllen: a VARYING's longest text, without its length word
  int scale = 0;      // sqlscale
  unsigned charset = 0;
  unsigned offset = 0;
  unsigned nullOffset = 0;
};

// A parameter value taken from a master's row: NULL or the column's raw bytes.
struct SourceParameterValue {
  bool isNull = true;
  SourceColumnType column;  // the master column it came from (valid when !isNull)
  std::string bytes;        // the raw value as the client keeps it
  bool operator==(const SourceParameterValue& o) const { return isNull == o.isNull && bytes == o.bytes; }
};

class SourceCursor {
 public:
  // sql may hold named parameters (":INDC"); they are sent as '?'.
  SourceCursor(SourceDatabase& db, std::string name, std::string_view sql);
  ~SourceCursor();
  SourceCursor(const SourceCursor&) = delete;
  SourceCursor& operator=(const SourceCursor&) = delete;

  const std::string& Name() const { return name_; }
  // The connection, or nullptr once it has been destroyed.
  SourceDatabase* Database() const { return db_; }
  const std::vector<std::string>& ParameterNames() const { return parameterNames_; }

  // Runs the statement with these parameter values (one per name) and fetches
  // the first row. Requires a connection and an active transaction.
  void Run(const std::vector<SourceParameterValue>& parameters);
  // Runs again with the parameters of the last Run.
  void Rerun() { Run(bound_); }
  // Fetches the next row; false (the current row kept) when there is none.
  bool Fetch();
  // Drops the rows and closes the client's cursor.
  void Close();
  // Frees the prepared statement (before the connection goes away).
  void Release();

  bool IsOpen() const { return open_; }
  bool HasRow() const { return hasRow_; }
  int64_t Position() const { return position_; }
  const std::vector<SourceParameterValue>& Bound() const { return bound_; }

  // The column of this name, matched without regard to letter case, or
  // nothing; the columns are known once the statement has been prepared.
  std::optional<size_t> FindColumn(std::string_view name) const;
  // Counts the statement's preparations: column positions found under one
  // count hold until it changes. 0 before the first.
  uint64_t Preparation() const { return preparation_; }
  // FindColumn or DataError "<name>: Field '<column>' not found".
  size_t ColumnIndex(std::string_view column) const;
  // The current row's value of a column (NULL when there is no current row).
  SourceField Field(size_t index) const;
  SourceField FieldByName(std::string_view column) const { return Field(ColumnIndex(column)); }
  // The current row's value of a column as a parameter value.
  SourceParameterValue ParameterValue(size_t index) const;

  // Called by the connection when it closes or goes away.
  void Detach(bool databaseGone);

 private:
  void Prepare();
  // The values of the parameters put into the input area and its buffer.
  void Bind(const std::vector<SourceParameterValue>& parameters);
  const unsigned char* Row() const { return rows_[current_].data(); }

  SourceDatabase* db_;
  std::string name_;
  std::string sql_;  // with '?' for each parameter
  std::vector<std::string> parameterNames_;

  FirebirdStatement statement_;
  uint64_t preparation_ = 0;
  // The parameters as described, and the area sent with a run (their types
  // taken from the master's columns) with its buffer.
  FirebirdSqlda parameters_;
  FirebirdSqlda input_;
  std::vector<unsigned char> inputBuffer_;
  std::vector<SourceColumnType> columns_;
  // Upper-case name -> column, looked up without making a string.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  std::unordered_map<std::string, size_t, NameHash, std::equal_to<>> byName_;

  FirebirdCursor cursor_;
  // Two row buffers, each with its output area pointing into it: the fetch
  // fills the one that is not current, so a fetch past the last row leaves
  // the current row as it was.
  FirebirdSqlda output_[2];
  std::vector<unsigned char> rows_[2];
  int current_ = 0;
  std::vector<SourceParameterValue> bound_;
  bool open_ = false;
  bool hasRow_ = false;
  bool exhausted_ = false;
  int64_t position_ = -1;
};

}  // namespace eleve
