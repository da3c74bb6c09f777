#include "source/internal/SourceCursor.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "common/AsciiCase.h"
#include "common/DataError.h"
#include "source/FirebirdDates.h"
#include "source/internal/SourceDatabaseImpl.h"

namespace eleve {

using namespace Firebird;

namespace {

constexpr unsigned kDialect = 1;

std::string Upper(std::string_view text) { return AsciiUppered(text); }

bool IsNameChar(char c) { return IsAsciiAlphanumeric(c) || c == '_' || c == '$'; }

// Replaces each ":NAME" outside quotes by '?' and collects the names, upper case.
std::string RewriteParameters(std::string_view sql, std::vector<std::string>& names) {
  std::string out;
  out.reserve(sql.size());
  for (size_t i = 0; i < sql.size();) {
    const char c = sql[i];
    if (c == '\'' || c == '"') {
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

std::vector<SourceColumn> Describe(IMessageMetadata* meta, FirebirdStatus& status, const std::string& context) {
  std::vector<SourceColumn> columns;
  const unsigned count = meta->getCount(status.get());
  status.Check(context);
  for (unsigned i = 0; i < count; ++i) {
    SourceColumn c;
    const char* alias = meta->getAlias(status.get(), i);
    const char* field = meta->getField(status.get(), i);
    c.name = Upper(alias != nullptr && *alias != '\0' ? alias : (field != nullptr ? field : ""));
    c.type = meta->getType(status.get(), i) & ~1u;
    c.subType = meta->getSubType(status.get(), i);
    c.length = meta->getLength(status.get(), i);
    c.scale = meta->getScale(status.get(), i);
    c.charset = meta->getCharSet(status.get(), i);
    c.offset = meta->getOffset(status.get(), i);
    c.nullOffset = meta->getNullOffset(status.get(), i);
    status.Check(context);
    columns.push_back(std::move(c));
  }
  return columns;
}

template <class T>
T Load(const unsigned char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The bytes a value of the column takes in a message.
unsigned RawSize(const SourceColumn& c, const unsigned char* data) {
  if (c.type == SQL_VARYING) return 2 + Load<uint16_t>(data);
  return c.length;
}

}  // namespace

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

void SourceCursor::Detach(bool databaseGone) {
  Close();
  Release();
  if (databaseGone) db_ = nullptr;
}

void SourceCursor::Release() {
  cursor_.End();
  input_.reset();
  output_.reset();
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
  FirebirdStatus status(*db.client);
  IStatement* s = db.attachment.get()->prepare(status.get(), db.transaction.get(),
                                               static_cast<unsigned>(sql_.size()), sql_.c_str(), kDialect,
                                               IStatement::PREPARE_PREFETCH_METADATA);
  status.Check(name_);
  statement_ = FirebirdStatement(db.client, s);
  output_.reset(s->getOutputMetadata(status.get()));
  status.Check(name_);
  input_.reset(s->getInputMetadata(status.get()));
  status.Check(name_);
  columns_ = Describe(output_.get(), status, name_);
  inputColumns_ = Describe(input_.get(), status, name_);
  if (inputColumns_.size() != parameterNames_.size()) {
    throw DataError(name_ + ": the statement has " + std::to_string(inputColumns_.size()) + " parameters, " +
                    std::to_string(parameterNames_.size()) + " named");
  }
  byName_.clear();
  for (size_t i = 0; i < columns_.size(); ++i) byName_.emplace(columns_[i].name, i);  // the first of a name wins
  const unsigned length = output_->getMessageLength(status.get());
  status.Check(name_);
  row_.assign(length, 0);
  next_.assign(length, 0);
}

void SourceCursor::Run(const std::vector<SourceParameterValue>& parameters) {
  if (db_ == nullptr || !db_->Connected()) throw DataError(name_ + ": the database is not connected");
  SourceDatabase::Impl& db = db_->impl();
  if (!db.transaction) throw DataError(name_ + ": the transaction is not active");
  if (parameters.size() != parameterNames_.size()) throw DataError(name_ + ": parameter values missing");
  Close();
  if (!statement_) Prepare();

  FirebirdStatus status(*db.client);
  FirebirdRef<IMessageMetadata> inputMeta;
  std::vector<unsigned char> inputBuffer;
  if (!parameters.empty()) {
    // Each parameter keeps the type of the master column it comes from.
    FirebirdRef<IMetadataBuilder> builder(input_->getBuilder(status.get()));
    status.Check(name_);
    for (unsigned i = 0; i < parameters.size(); ++i) {
      const SourceParameterValue& p = parameters[i];
      if (p.isNull) continue;
      builder->setType(status.get(), i, p.column.type | 1u);
      builder->setSubType(status.get(), i, p.column.subType);
      builder->setLength(status.get(), i, p.column.length);
      builder->setCharSet(status.get(), i, p.column.charset);
      builder->setScale(status.get(), i, p.column.scale);
      status.Check(name_);
    }
    inputMeta.reset(builder->getMetadata(status.get()));
    status.Check(name_);
    inputBuffer.assign(inputMeta->getMessageLength(status.get()), 0);
    status.Check(name_);
    for (unsigned i = 0; i < parameters.size(); ++i) {
      const SourceParameterValue& p = parameters[i];
      auto* null = reinterpret_cast<int16_t*>(inputBuffer.data() + inputMeta->getNullOffset(status.get(), i));
      unsigned offset = inputMeta->getOffset(status.get(), i);
      status.Check(name_);
      *null = p.isNull ? -1 : 0;
      if (!p.isNull) std::memcpy(inputBuffer.data() + offset, p.bytes.data(), p.bytes.size());
    }
  }
  IResultSet* rs = statement_.get()->openCursor(status.get(), db.transaction.get(), inputMeta.get(),
                                                inputBuffer.empty() ? nullptr : inputBuffer.data(), output_.get(), 0);
  status.Check(name_);
  cursor_ = FirebirdCursor(db.client, rs);
  bound_ = parameters;
  open_ = true;
  Fetch();
}

bool SourceCursor::Fetch() {
  if (!open_ || exhausted_) return false;
  FirebirdStatus status(*db_->impl().client);
  const int result = cursor_.get()->fetchNext(status.get(), next_.data());
  status.Check(name_);
  if (result != IStatus::RESULT_OK) {
    exhausted_ = true;
    return false;
  }
  row_.swap(next_);
  hasRow_ = true;
  ++position_;
  return true;
}

std::optional<size_t> SourceCursor::FindColumn(std::string_view name) const {
  // Column names are short: upper-cased on the stack, as every read asks.
  char buffer[64];
  if (name.size() > sizeof buffer) {
    auto it = byName_.find(Upper(name));
    if (it == byName_.end()) return std::nullopt;
    return it->second;
  }
  for (size_t i = 0; i < name.size(); ++i)
    buffer[i] = AsciiUpper(name[i]);
  auto it = byName_.find(std::string_view(buffer, name.size()));
  if (it == byName_.end()) return std::nullopt;
  return it->second;
}

size_t SourceCursor::ColumnIndex(std::string_view column) const {
  auto index = FindColumn(column);
  if (!index) throw DataError(name_ + ": Field '" + std::string(column) + "' not found");
  return *index;
}

SourceParameterValue SourceCursor::ParameterValue(size_t index) const {
  SourceParameterValue out;
  if (!hasRow_) return out;
  const SourceColumn& c = columns_[index];
  if (Load<int16_t>(row_.data() + c.nullOffset) != 0) return out;
  const unsigned char* data = row_.data() + c.offset;
  out.isNull = false;
  out.column = c;
  out.bytes.assign(reinterpret_cast<const char*>(data), RawSize(c, data));
  return out;
}

SourceField SourceCursor::Field(size_t index) const {
  auto value = std::make_shared<SourceField::Value>();
  const SourceColumn& c = columns_[index];
  value->column = c.name;
  if (!hasRow_ || Load<int16_t>(row_.data() + c.nullOffset) != 0) return SourceField(std::move(value));
  using Kind = SourceField::Value::Kind;
  const unsigned char* data = row_.data() + c.offset;
  switch (c.type) {
    case SQL_TEXT:
    case SQL_VARYING: {
      std::string_view bytes = c.type == SQL_TEXT
                                   ? std::string_view(reinterpret_cast<const char*>(data), c.length)
                                   : std::string_view(reinterpret_cast<const char*>(data) + 2, Load<uint16_t>(data));
      value->kind = Kind::kText;
      value->text = db_->impl().decoder.Decode(c.charset, bytes);
      break;
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
      value->integer = c.type == SQL_SHORT  ? Load<int16_t>(data)
                       : c.type == SQL_LONG ? Load<int32_t>(data)
                                            : Load<int64_t>(data);
      value->scale = c.scale;
      value->kind = c.scale == 0 ? Kind::kInteger : Kind::kScaled;
      break;
    case SQL_FLOAT:
      value->kind = Kind::kFloat;
      value->real = Load<float>(data);
      break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
      value->kind = Kind::kFloat;
      value->real = Load<double>(data);
      break;
    case SQL_TIMESTAMP:
      value->kind = Kind::kTimestamp;
      value->date = FirebirdCivilFromDays(Load<int32_t>(data));
      FirebirdSetTime(value->date, Load<uint32_t>(data + 4));
      break;
    case SQL_TYPE_DATE:
      value->kind = Kind::kDate;
      value->date = FirebirdCivilFromDays(Load<int32_t>(data));
      break;
    case SQL_TYPE_TIME:
      value->kind = Kind::kTime;
      value->date = CivilDateTime{1899, 12, 30};
      FirebirdSetTime(value->date, Load<uint32_t>(data));
      break;
    case SQL_BOOLEAN:
      value->kind = Kind::kBoolean;
      value->integer = *data != 0 ? 1 : 0;
      break;
    default:
      value->kind = Kind::kUnsupported;
      value->sqlType = c.type;
      break;
  }
  return SourceField(std::move(value));
}

}  // namespace eleve
