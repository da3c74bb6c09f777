#include "FirebirdSession.h"

#include <cmath>
#include <cstring>
#include <filesystem>

#include "common/DataError.h"
#include "source/FirebirdDates.h"

namespace eleve {

using namespace Firebird;

namespace {

constexpr unsigned kDialect = 1;

void AppendIntItem(std::string& block, unsigned char item, int32_t value) {
  block.push_back(static_cast<char>(item));
  block.push_back(4);
  for (int i = 0; i < 4; ++i) block.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

int64_t PowerOfTen(int exponent) {
  int64_t p = 1;
  for (int i = 0; i < exponent; ++i) p *= 10;
  return p;
}

// Writes `value` into the parameter slot `index` of `meta` in `buffer`.
void WriteParameter(IMessageMetadata* meta, FirebirdStatus& status, unsigned index,
                    const FirebirdValue& value, unsigned char* buffer) {
  const unsigned type = meta->getType(status.get(), index) & ~1u;
  const unsigned length = meta->getLength(status.get(), index);
  const int scale = meta->getScale(status.get(), index);
  unsigned char* data = buffer + meta->getOffset(status.get(), index);
  auto* null = reinterpret_cast<int16_t*>(buffer + meta->getNullOffset(status.get(), index));
  status.Check("Parameter description");
  const std::string where = "parameter " + std::to_string(index + 1);

  if (std::holds_alternative<std::monostate>(value)) {
    *null = -1;
    return;
  }
  *null = 0;
  auto asDouble = [&]() -> double {
    if (auto* i = std::get_if<int64_t>(&value)) return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&value)) return *d;
    throw DataError(where + ": a number is expected");
  };
  switch (type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
      double scaled = asDouble() * static_cast<double>(PowerOfTen(-scale));
      int64_t n = std::llround(scaled);
      if (auto* i = std::get_if<int64_t>(&value); i != nullptr && scale == 0) n = *i;
      if (type == SQL_SHORT) {
        if (n < INT16_MIN || n > INT16_MAX) throw DataError(where + ": value out of range");
        int16_t v = static_cast<int16_t>(n);
        std::memcpy(data, &v, sizeof v);
      } else if (type == SQL_LONG) {
        if (n < INT32_MIN || n > INT32_MAX) throw DataError(where + ": value out of range");
        int32_t v = static_cast<int32_t>(n);
        std::memcpy(data, &v, sizeof v);
      } else {
        std::memcpy(data, &n, sizeof n);
      }
      return;
    }
    case SQL_FLOAT: {
      float v = static_cast<float>(asDouble());
      std::memcpy(data, &v, sizeof v);
      return;
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
      double v = asDouble();
      std::memcpy(data, &v, sizeof v);
      return;
    }
    case SQL_TEXT:
    case SQL_VARYING: {
      std::string text;
      if (auto* s = std::get_if<std::string>(&value)) {
        text = *s;
      } else if (auto* i = std::get_if<int64_t>(&value)) {
        text = std::to_string(*i);
      } else {
        throw DataError(where + ": a text is expected");
      }
      if (text.size() > length) throw DataError(where + ": the text is longer than " + std::to_string(length));
      if (type == SQL_TEXT) {
        std::memset(data, ' ', length);
        std::memcpy(data, text.data(), text.size());
      } else {
        uint16_t n = static_cast<uint16_t>(text.size());
        std::memcpy(data, &n, sizeof n);
        std::memcpy(data + sizeof n, text.data(), text.size());
      }
      return;
    }
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME: {
      auto* d = std::get_if<CivilDateTime>(&value);
      if (d == nullptr) throw DataError(where + ": a date is expected");
      int32_t days = FirebirdDaysFromCivil(d->year, d->month, d->day);
      uint32_t time = FirebirdTimeFromCivil(*d);
      if (type == SQL_TIMESTAMP) {
        std::memcpy(data, &days, sizeof days);
        std::memcpy(data + 4, &time, sizeof time);
      } else if (type == SQL_TYPE_DATE) {
        std::memcpy(data, &days, sizeof days);
      } else {
        std::memcpy(data, &time, sizeof time);
      }
      return;
    }
    default:
      throw DataError(where + ": unsupported column type " + std::to_string(type));
  }
}

}  // namespace

FirebirdSession::FirebirdSession(std::shared_ptr<const FirebirdClient> client, FirebirdAttachment attachment)
    : client_(std::move(client)), attachment_(std::move(attachment)) {}

FirebirdSession::~FirebirdSession() {
  transaction_.End();
  attachment_.End();
}

std::unique_ptr<FirebirdSession> FirebirdSession::Create(const std::string& path, int pageSize) {
  if (std::filesystem::exists(path)) throw DataError("The file " + path + " exists already");
  auto client = FirebirdClient::Load();
  std::string items;
  AppendIntItem(items, isc_dpb_sql_dialect, static_cast<int32_t>(kDialect));
  AppendIntItem(items, isc_dpb_page_size, pageSize);
  AppendIntItem(items, isc_dpb_force_write, 0);
  FirebirdAttachment attachment = FirebirdCreate(client, path, items);
  return std::unique_ptr<FirebirdSession>(new FirebirdSession(client, std::move(attachment)));
}

std::unique_ptr<FirebirdSession> FirebirdSession::Attach(const std::string& path) {
  auto client = FirebirdClient::Load();
  FirebirdAttachment attachment = FirebirdAttach(client, path);
  return std::unique_ptr<FirebirdSession>(new FirebirdSession(client, std::move(attachment)));
}

ITransaction* FirebirdSession::Transaction() {
  if (!transaction_) {
    FirebirdStatus status(*client_);
    ITransaction* t = attachment_.get()->startTransaction(status.get(), 0, nullptr);
    status.Check("Cannot start a transaction");
    transaction_ = FirebirdTransaction(client_, t);
  }
  return transaction_.get();
}

void FirebirdSession::Exec(const std::string& sql) {
  ITransaction* t = Transaction();
  FirebirdStatus status(*client_);
  attachment_.get()->execute(status.get(), t, static_cast<unsigned>(sql.size()), sql.c_str(), kDialect,
                             nullptr, nullptr, nullptr, nullptr);
  status.Check("Statement failed");
}

void FirebirdSession::Commit() {
  if (transaction_) FirebirdCommit(transaction_);
}

FirebirdSession::Prepared::Prepared(FirebirdSession& session, const std::string& sql)
    : session_(session), sql_(sql) {
  FirebirdStatus status(*session.client_);
  IStatement* s = session.attachment_.get()->prepare(status.get(), session.Transaction(),
                                                     static_cast<unsigned>(sql.size()), sql.c_str(), kDialect, 0);
  status.Check("Cannot prepare a statement");
  statement_ = FirebirdStatement(session.client_, s);
  input_.reset(s->getInputMetadata(status.get()));
  status.Check("Cannot describe a statement");
  unsigned length = input_->getMessageLength(status.get());
  status.Check("Cannot describe a statement");
  buffer_.assign(length, 0);
}

FirebirdSession::Prepared::~Prepared() = default;

void FirebirdSession::Prepared::Run(const std::vector<FirebirdValue>& values) {
  FirebirdStatus status(*session_.client_);
  unsigned count = input_->getCount(status.get());
  if (count != values.size()) {
    throw DataError("The statement takes " + std::to_string(count) + " values, " +
                    std::to_string(values.size()) + " given");
  }
  for (unsigned i = 0; i < count; ++i) WriteParameter(input_.get(), status, i, values[i], buffer_.data());
  statement_.get()->execute(status.get(), session_.Transaction(), input_.get(), buffer_.data(), nullptr, nullptr);
  status.Check("Statement failed");
}

}  // namespace eleve
