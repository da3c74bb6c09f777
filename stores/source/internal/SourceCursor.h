#pragma once
// One statement of the pedagogy database with its current row: prepared once
// per connection, run with parameters, its rows streamed one at a time into
// a buffer; the common part of the datasets and of the count query.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "source/FirebirdClient.h"
#include "source/SourceDatabase.h"

namespace eleve {

// The description of one column of a result row.
struct SourceColumn {
  std::string name;  // as selected, without table alias, upper case
  unsigned type = 0;  // SQL_* without the nullable bit
  int subType = 0;
  unsigned length = 0;
  int scale = 0;
  unsigned charset = 0;
  unsigned offset = 0;
  unsigned nullOffset = 0;
};

// A parameter value taken from a master's row: NULL or the column's raw bytes.
struct SourceParameterValue {
  bool isNull = true;
  SourceColumn column;      // the master column it came from (valid when !isNull)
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
  std::string DescribeContext() const;

  SourceDatabase* db_;
  std::string name_;
  std::string sql_;  // with '?' for each parameter
  std::vector<std::string> parameterNames_;

  FirebirdStatement statement_;
  FirebirdRef<Firebird::IMessageMetadata> output_;
  FirebirdRef<Firebird::IMessageMetadata> input_;
  std::vector<SourceColumn> inputColumns_;
  std::vector<SourceColumn> columns_;
  // Upper-case name -> column, looked up without making a string.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  std::unordered_map<std::string, size_t, NameHash, std::equal_to<>> byName_;

  FirebirdCursor cursor_;
  std::vector<unsigned char> row_;
  std::vector<unsigned char> next_;
  std::vector<SourceParameterValue> bound_;
  bool open_ = false;
  bool hasRow_ = false;
  bool exhausted_ = false;
  int64_t position_ = -1;
};

}  // namespace eleve
