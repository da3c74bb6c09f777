/*
 * Creates or attaches a Firebird database and runs SQL in it, either as a one-off text or as a
 * prepared statement with values. The session owns the attachment and at most one current
 * transaction, which is started by the first call that needs it and shared by Exec and the
 * prepared statements until Commit. A prepared statement describes its parameters once and points
 * them into its own buffer; each run then converts the given values into that buffer and executes.
 * Failures surface as exceptions, either from the checks here or from the status check after an
 * engine call. A prepared statement keeps a reference to its session, so the session must outlive
 * it.
 */
#include "FirebirdSession.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "common/Coding.h"
#include "common/DataError.h"
#include "platform/FileSystem.h"
#include "source/BoundedAttach.h"
#include "source/FirebirdDates.h"
#include "source/SourceDatabase.h"

namespace eleve {

namespace {

// One value serves the new database and the statements sent to it, so both follow the same SQL
// rules. In dialect 1 a DATE column also carries a time of day, and double quotes enclose a
// string.
constexpr unsigned short kDialect = 1;

// Adds six bytes: the item tag, the length 4, and the value, which WriteLong puts over the four
// zero bytes just appended.
void AppendIntItem(std::string& block, unsigned char item, int32_t value) {
  block.push_back(static_cast<char>(item));
  block.push_back(4);
  block.append(4, '\0');
  WriteLong(block, block.size() - 4, static_cast<uint32_t>(value));
}

// An exponent of zero or less gives 1. The largest power that fits in int64_t is 10^18.
int64_t PowerOfTen(int exponent) {
  int64_t p = 1;
  for (int i = 0; i < exponent; ++i) p *= 10;
  return p;
}

// Writes `value` into the parameter `index`, where its variable points.
void WriteParameter(const XSQLVAR& var, unsigned index, const FirebirdValue& value) {
  const int type = FirebirdSqlda::TypeOf(var);
  // sqllen is a signed 16-bit field, so a length of 40000 is stored as -25536; the cast turns it
  // back into 40000.
  const unsigned length = static_cast<unsigned short>(var.sqllen);
  const int scale = var.sqlscale;
  auto* data = reinterpret_cast<unsigned char*>(var.sqldata);
  ISC_SHORT* null = var.sqlind;
  const std::string where = "parameter " + std::to_string(index + 1);

  // A null sets only the indicator to -1 and leaves the data bytes as they were, so the indicator
  // has to be reset to 0 for the next value that is not null.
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
      // Firebird keeps a decimal as an integer with a negative scale: 12.34 at scale -2 is stored
      // as 1234. Rounding matters, since 1.15 * 100 comes out just below 115 in a double and a
      // plain cast would store 114.
      double scaled = asDouble() * static_cast<double>(PowerOfTen(-scale));
      int64_t n = std::llround(scaled);
      // A whole number for an unscaled column skips the double, which holds integers exactly only
      // up to 2^53.
      if (auto* i = std::get_if<int64_t>(&value); i != nullptr && scale == 0) n = *i;
      if (type == SQL_SHORT) {
        // The limit applies to the scaled integer: at scale -2 a SQL_SHORT takes 327.67 (32767)
        // but refuses 327.68 (32768).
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
      // Both sizes are in bytes, so a UTF-8 text may reach the limit with fewer characters.
      // Checking before the copy keeps it within the variable's space.
      if (text.size() > length) throw DataError(where + ": the text is longer than " + std::to_string(length));
      if (type == SQL_TEXT) {
        // A CHAR value fills its whole length, so "ab" in a five-byte column is stored with three
        // trailing blanks.
        std::memset(data, ' ', length);
        std::memcpy(data, text.data(), text.size());
      } else {
        // A VARCHAR value starts with a two-byte count in native byte order, and the text follows
        // it without padding.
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
      // The day number and the time of day are separate 32-bit values; a timestamp stores the days
      // first and the time at offset 4, while the pure date and time types take just one of them.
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

// The transaction runs inside the attachment, so it has to end first.
FirebirdSession::~FirebirdSession() {
  transaction_.End();
  attachment_.End();
}

std::unique_ptr<FirebirdSession> FirebirdSession::Create(const std::string& path, int pageSize) {
  // An existing file is refused before the client is even loaded, so a create never goes ahead
  // over a database found here.
  if (std::filesystem::exists(platform::PathFromUtf8(path))) throw DataError("The file " + path + " exists already");
  auto client = FirebirdClient::Load();
  std::string items;
  AppendIntItem(items, isc_dpb_sql_dialect, static_cast<int32_t>(kDialect));
  AppendIntItem(items, isc_dpb_page_size, pageSize);
  // Turns forced writes off: the engine leaves flushing to the operating system, which is faster,
  // but a system crash can damage the file.
  AppendIntItem(items, isc_dpb_force_write, 0);
  // Bounded as a run's attach is: a create too waits on the engine's lock files.
  FirebirdAttachment attachment = ConnectWithin([client, path, items] { return FirebirdCreate(client, path, items); },
                                                std::chrono::seconds(kEngineAttachLimitSeconds));
  return std::unique_ptr<FirebirdSession>(new FirebirdSession(client, std::move(attachment)));
}

std::unique_ptr<FirebirdSession> FirebirdSession::Attach(const std::string& path) {
  auto client = FirebirdClient::Load();
  FirebirdAttachment attachment = AttachWithin(client, path, {}, std::chrono::seconds(kEngineAttachLimitSeconds));
  return std::unique_ptr<FirebirdSession>(new FirebirdSession(client, std::move(attachment)));
}

// Starts a transaction only when none is held, so successive statements see each other's
// uncommitted work.
FirebirdTransaction& FirebirdSession::Transaction() {
  if (!transaction_) transaction_ = FirebirdStartTransaction(attachment_, {});
  return transaction_;
}

void FirebirdSession::Exec(const std::string& sql) {
  // The length is passed as an unsigned short, so 65536 bytes would wrap to 0. The check comes
  // before Transaction(), so a refused statement starts nothing.
  if (sql.size() > USHRT_MAX) throw DataError("Statement failed: the statement is too long");
  FirebirdTransaction& transaction = Transaction();
  FirebirdStatus status(*client_);
  client_->Api().executeImmediate(status.get(), attachment_.get(), transaction.get(),
                                  static_cast<unsigned short>(sql.size()), sql.c_str(), kDialect, nullptr);
  status.Check("Statement failed");
}

void FirebirdSession::Commit() {
  // With no transaction held there is nothing to commit, and the call does nothing.
  if (transaction_) FirebirdCommit(transaction_);
}

// Preparing needs a transaction, so this starts one if the session holds none.
FirebirdSession::Prepared::Prepared(FirebirdSession& session, const std::string& sql)
    : session_(session),
      sql_(sql),
      statement_(FirebirdPrepare(session.attachment_, session.Transaction(), sql, kDialect,
                                 "Cannot prepare a statement")),
      input_(FirebirdDescribeParameters(statement_, "Cannot describe a statement")) {
  // Makes the parameter variables point into buffer_, which is where WriteParameter later stores
  // the values; the buffer must therefore live as long as input_.
  input_.PointInto(buffer_);
}

FirebirdSession::Prepared::~Prepared() = default;

void FirebirdSession::Prepared::Run(const std::vector<FirebirdValue>& values) {
  const auto count = static_cast<unsigned>(input_.Count());
  // The count must match exactly: a missing value would otherwise leave the one from an earlier
  // run in the buffer.
  if (count != values.size()) {
    throw DataError("The statement takes " + std::to_string(count) + " values, " +
                    std::to_string(values.size()) + " given");
  }
  // Each value overwrites the previous run's. If one is refused, the exception leaves before the
  // statement is executed, though earlier parameters have already been replaced.
  for (unsigned i = 0; i < count; ++i) WriteParameter(input_.Var(static_cast<int>(i)), i, values[i]);
  FirebirdStatus status(*session_.client_);
  // The transaction is asked for again at each run, so the statement uses the session's current
  // one, which need not be the one it was prepared in.
  session_.client_->Api().execute(status.get(), session_.Transaction().get(), statement_.get(), SQLDA_VERSION1,
                                  input_.get());
  status.Check("Statement failed");
}

}  // namespace eleve
