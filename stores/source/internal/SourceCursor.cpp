/*
 * Runs one SQL statement and hands out its rows, as decoded fields or as raw values that can
 * parameterize another statement. The constructor rewrites named parameters and registers the
 * cursor with its connection. The first Run prepares the statement and lays out two row buffers,
 * and later runs reuse both until Release. Run binds, executes and fetches the first row; Fetch
 * then moves on by swapping buffers. Field and ParameterValue read the current buffer at the
 * offsets Describe stored.
 */
#include "source/internal/SourceCursor.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "common/AsciiCase.h"
#include "common/DataError.h"
#include "source/FirebirdDates.h"
#include "source/internal/SourceDatabaseImpl.h"

namespace eleve {

namespace {

constexpr unsigned short kDialect = 1;

static_assert(SourceField::Value::kNameSize >= sizeof(XSQLVAR{}.sqlname), "a field keeps its column's whole name");

std::string Upper(std::string_view text) { return AsciiUppered(text); }

bool IsNameChar(char c) { return IsAsciiAlphanumeric(c) || c == '_' || c == '$'; }

// Replaces each ":NAME" outside quotes by '?' and collects the names, upper case.
std::string RewriteParameters(std::string_view sql, std::vector<std::string>& names) {
  // "A = :id OR B = :id" becomes "A = ? OR B = ?" with the names ID, ID: a repeated name is listed
  // again, because each '?' takes its own value by position.
  std::string out;
  out.reserve(sql.size());
  for (size_t i = 0; i < sql.size();) {
    const char c = sql[i];
    if (c == '\'' || c == '"') {
      // An unclosed quote runs to the end of the text. A doubled quote, as in 'it''s', passes as
      // two quoted pieces side by side.
      size_t end = sql.find(c, i + 1);
      end = end == std::string_view::npos ? sql.size() : end + 1;
      out.append(sql.substr(i, end - i));
      i = end;
    } else if (c == ':' && i + 1 < sql.size() && IsNameChar(sql[i + 1])) {
      size_t end = i + 1;
      while (end < sql.size() && IsNameChar(sql[end])) ++end;
      names.push_back(Upper(sql.substr(i + 1, end - i - 1)));
      out.push_back('?');
      i = end;
    } else {
      out.push_back(c);
      ++i;
    }
  }
  return out;
}

// The columns of the described area, each with its place in a row buffer.
std::vector<SourceColumnType> Describe(const FirebirdSqlda& area, const std::vector<FirebirdSqlda::Place>& places) {
  std::vector<SourceColumnType> columns;
  columns.reserve(static_cast<size_t>(area.Count()));
  for (int i = 0; i < area.Count(); ++i) {
    const XSQLVAR& var = area.Var(i);
    SourceColumnType c;
    const bool aliased = var.aliasname_length > 0;
    const std::string_view name(aliased ? var.aliasname : var.sqlname,
                                static_cast<size_t>(std::clamp<int>(aliased ? var.aliasname_length : var.sqlname_length,
                                                                    0, sizeof var.sqlname)));
    c.name = Upper(name);
    c.type = FirebirdSqlda::TypeOf(var);
    c.subType = var.sqlsubtype;
    c.length = static_cast<unsigned short>(var.sqllen);
    c.scale = var.sqlscale;
    // A text's sub-type holds its character set in the low byte, its collation above.
    c.charset = c.type == SQL_TEXT || c.type == SQL_VARYING ? static_cast<unsigned>(var.sqlsubtype) & 0xFF : 0;
    c.offset = places[static_cast<size_t>(i)].offset;
    c.nullOffset = places[static_cast<size_t>(i)].nullOffset;
    columns.push_back(std::move(c));
  }
  return columns;
}

// Copying the bytes puts no demand on the pointer's alignment, as reading through a cast pointer
// would.
template <class T>
T Load(const unsigned char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The bytes a value of the column takes in a row.
unsigned RawSize(const SourceColumnType& c, const unsigned char* data) {
  // A VARYING starts with a 2-byte length word, so "ABC" takes 2 + 3 = 5 bytes however wide the
  // column is.
  if (c.type == SQL_VARYING) return 2u + Load<uint16_t>(data);
  return static_cast<unsigned>(c.length);
}

}  // namespace

// Only stores and registers; the server first sees the statement in Run. The connection's list
// holds a bare pointer to this object, which the destructor has to take out again.
SourceCursor::SourceCursor(SourceDatabase& db, std::string name, std::string_view sql)
    : db_(&db), name_(std::move(name)) {
  sql_ = RewriteParameters(sql, parameterNames_);
  db.impl().cursors.push_back(this);
}

SourceCursor::~SourceCursor() {
  Close();
  Release();
  if (db_ != nullptr) {
    auto& list = db_->impl().cursors;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
}

// With databaseGone the cursor outlives its connection: clearing db_ keeps the destructor away
// from the destroyed list and makes Run throw. Otherwise the next Run prepares again.
void SourceCursor::Detach(bool databaseGone) {
  Close();
  Release();
  if (databaseGone) db_ = nullptr;
}

// The client's cursor works on the statement's handle, so it ends first.
void SourceCursor::Release() {
  cursor_.End();
  statement_.End();
}

void SourceCursor::Close() {
  cursor_.End();
  open_ = false;
  hasRow_ = false;
  exhausted_ = false;
  position_ = -1;
}

void SourceCursor::Prepare() {
  SourceDatabase::Impl& db = db_->impl();
  statement_ = FirebirdPrepare(db.attachment, db.transaction, sql_, kDialect, name_);
  const FirebirdSqlda described = FirebirdDescribeColumns(statement_, name_);
  parameters_ = FirebirdDescribeParameters(statement_, name_);
  // Run checks the values against the names, but Bind walks the server's parameters; if the counts
  // differed, Bind could read past the values.
  if (static_cast<size_t>(parameters_.Count()) != parameterNames_.size()) {
    throw DataError(name_ + ": the statement has " + std::to_string(parameters_.Count()) + " parameters, " +
                    std::to_string(parameterNames_.size()) + " named");
  }
  for (int i = 0; i < 2; ++i) {
    output_[i] = described.Copy();
    const std::vector<FirebirdSqlda::Place> places = output_[i].PointInto(rows_[i]);
    // Both areas are copies of one description, so the offsets found for the first serve both
    // buffers.
    if (i == 0) columns_ = Describe(described, places);
  }
  current_ = 0;
  byName_.clear();
  for (size_t i = 0; i < columns_.size(); ++i) byName_.emplace(columns_[i].name, i);  // the first of a name wins
  ++preparation_;
}

void SourceCursor::Bind(const std::vector<SourceParameterValue>& parameters) {
  // Starts from the described types each time, so a parameter that is NULL now does not keep a
  // column type from an earlier run.
  input_ = parameters_.Copy();
  // Each parameter keeps the type of the master column it comes from; a
  // NULL one keeps the type the statement gives it.
  for (int i = 0; i < input_.Count(); ++i) {
    const SourceParameterValue& p = parameters[static_cast<size_t>(i)];
    if (p.isNull) continue;
    XSQLVAR& var = input_.Var(i);
    var.sqltype = static_cast<ISC_SHORT>(p.column.type);
    var.sqlsubtype = static_cast<ISC_SHORT>(p.column.subType);
    var.sqllen = static_cast<ISC_SHORT>(p.column.length);
    var.sqlscale = static_cast<ISC_SHORT>(p.column.scale);
  }
  // Must follow the type changes, since the room a value needs depends on its type, and precede
  // the writes through sqlind and sqldata below.
  input_.PointInto(inputBuffer_);
  for (int i = 0; i < input_.Count(); ++i) {
    const SourceParameterValue& p = parameters[static_cast<size_t>(i)];
    XSQLVAR& var = input_.Var(i);
    *var.sqlind = p.isNull ? -1 : 0;
    if (!p.isNull) std::memcpy(var.sqldata, p.bytes.data(), std::min<size_t>(p.bytes.size(), FirebirdSqlda::ValueSize(var)));
  }
}

void SourceCursor::Run(const std::vector<SourceParameterValue>& parameters) {
  if (db_ == nullptr || !db_->Connected()) throw DataError(name_ + ": the database is not connected");
  SourceDatabase::Impl& db = db_->impl();
  if (!db.transaction) throw DataError(name_ + ": the transaction is not active");
  if (parameters.size() != parameterNames_.size()) throw DataError(name_ + ": parameter values missing");
  // A statement cannot be executed again while its cursor is still open, so the old rows go first.
  Close();
  if (!statement_) Prepare();

  if (!parameters.empty()) Bind(parameters);
  FirebirdStatus status(*db.client);
  db.client->Api().execute(status.get(), db.transaction.get(), statement_.get(), SQLDA_VERSION1,
                           parameters.empty() ? nullptr : input_.get());
  status.Check(name_);
  cursor_ = FirebirdCursor(db.client, statement_.value());
  // Called from Rerun, parameters is bound_ itself, so nothing before this line may change bound_,
  // Close included.
  bound_ = parameters;
  open_ = true;
  Fetch();
}

bool SourceCursor::Fetch() {
  if (!open_ || exhausted_) return false;
  const FirebirdClient& client = *db_->impl().client;
  FirebirdStatus status(client);
  // After Prepare current_ is 0, so the first row lands in rows_[1] at position 0 and the second
  // in rows_[0] at position 1. If the third fetch finds none, current_ and position_ stay put.
  const int next = current_ ^ 1;
  const ISC_STATUS result = client.Api().fetch(status.get(), cursor_.get(), SQLDA_VERSION1, output_[next].get());
  // 100: no row is left.
  if (result == 100) {
    exhausted_ = true;
    return false;
  }
  status.Check(name_);
  current_ = next;
  hasRow_ = true;
  ++position_;
  return true;
}

std::optional<size_t> SourceCursor::FindColumn(std::string_view name) const {
  // Asked once per column and statement (the run names its columns once).
  auto it = byName_.find(Upper(name));
  if (it == byName_.end()) return std::nullopt;
  return it->second;
}

size_t SourceCursor::ColumnIndex(std::string_view column) const {
  auto index = FindColumn(column);
  if (!index) throw DataError(name_ + ": Field '" + std::string(column) + "' not found");
  return *index;
}

// Gives NULL without a current row. The bytes are a copy and survive later fetches; a VARYING
// keeps its length word, which Bind copies back with the text.
SourceParameterValue SourceCursor::ParameterValue(size_t index) const {
  SourceParameterValue out;
  if (!hasRow_) return out;
  const SourceColumnType& c = columns_[index];
  if (Load<int16_t>(Row() + c.nullOffset) != 0) return out;
  const unsigned char* data = Row() + c.offset;
  out.isNull = false;
  out.column = c;
  out.bytes.assign(reinterpret_cast<const char*>(data), RawSize(c, data));
  return out;
}

SourceField SourceCursor::Field(size_t index) const {
  SourceField field;
  SourceField::Value& value = field.value_;
  const SourceColumnType& c = columns_[index];
  value.columnLength = static_cast<uint8_t>(std::min(c.name.size(), SourceField::Value::kNameSize));
  std::memcpy(value.column, c.name.data(), value.columnLength);
  if (!hasRow_ || Load<int16_t>(Row() + c.nullOffset) != 0) return field;
  using Kind = SourceField::Value::Kind;
  const unsigned char* data = Row() + c.offset;
  switch (c.type) {
    case SQL_TEXT:
    case SQL_VARYING: {
      std::string_view bytes = c.type == SQL_TEXT
                                   ? std::string_view(reinterpret_cast<const char*>(data), static_cast<size_t>(c.length))
                                   : std::string_view(reinterpret_cast<const char*>(data) + 2, Load<uint16_t>(data));
      value.kind = Kind::kText;
      value.text = db_->impl().decoder.Decode(c.charset, bytes);
      break;
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
      value.integer = c.type == SQL_SHORT  ? Load<int16_t>(data)
                       : c.type == SQL_LONG ? Load<int32_t>(data)
                                            : Load<int64_t>(data);
      value.scale = c.scale;
      value.kind = c.scale == 0 ? Kind::kInteger : Kind::kScaled;
      break;
    case SQL_FLOAT:
      value.kind = Kind::kFloat;
      value.real = Load<float>(data);
      break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
      value.kind = Kind::kFloat;
      value.real = Load<double>(data);
      break;
    case SQL_TIMESTAMP:
      value.kind = Kind::kTimestamp;
      // The day number fills the first 4 bytes, the time of day the next 4. The time is set second
      // because this assignment replaces the whole value.
      value.date = FirebirdCivilFromDays(Load<int32_t>(data));
      FirebirdSetTime(value.date, Load<uint32_t>(data + 4));
      break;
    case SQL_TYPE_DATE:
      value.kind = Kind::kDate;
      value.date = FirebirdCivilFromDays(Load<int32_t>(data));
      break;
    case SQL_TYPE_TIME:
      value.kind = Kind::kTime;
      // This is day 0 for DateToDouble, so 06:00 reads as 0.25.
      value.date = CivilDateTime{1899, 12, 30};
      FirebirdSetTime(value.date, Load<uint32_t>(data));
      break;
    case SQL_BOOLEAN:
      value.kind = Kind::kBoolean;
      value.integer = *data != 0 ? 1 : 0;
      break;
    default:
      // Building the field does not fail; the error comes when a caller asks for its text or
      // number.
      value.kind = Kind::kUnsupported;
      value.sqlType = static_cast<unsigned>(c.type);
      break;
  }
  return field;
}

}  // namespace eleve
