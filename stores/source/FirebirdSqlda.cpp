/*
 * Prepares SQL statements and keeps the descriptions of their columns or parameters in XSQLDA
 * areas. A statement is prepared first, then described into an area large enough for it, and
 * PointInto ties such an area to a buffer for the values.
 */
#include "source/FirebirdSqlda.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "common/DataError.h"

namespace eleve {

FirebirdSqlda::FirebirdSqlda(int capacity) {
  // XSQLDA_LENGTH counts on the one variable built into the struct, so a capacity of 0 would
  // allocate less than an XSQLDA.
  capacity = std::max(capacity, 1);
  area_.reset(static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(capacity))));
  if (!area_) throw std::bad_alloc();
  area_->version = SQLDA_VERSION1;
  area_->sqln = static_cast<ISC_SHORT>(capacity);
}

FirebirdSqlda FirebirdSqlda::Copy() const {
  FirebirdSqlda copy(area_->sqln);
  // The data and indicator pointers are copied too, so both areas refer to the same buffer until
  // PointInto runs on one of them.
  std::memcpy(copy.area_.get(), area_.get(), XSQLDA_LENGTH(area_->sqln));
  return copy;
}

unsigned FirebirdSqlda::ValueSize(const XSQLVAR& var) {
  // sqllen is signed; read as unsigned, a length of 40000, held as -25536, comes out right.
  const unsigned length = static_cast<unsigned short>(var.sqllen);
  return TypeOf(var) == SQL_VARYING ? length + 2 : length;
}

std::vector<FirebirdSqlda::Place> FirebirdSqlda::PointInto(std::vector<unsigned char>& buffer) {
  std::vector<Place> places(static_cast<size_t>(Count()));
  unsigned size = 0;
  for (int i = 0; i < Count(); ++i) {
    // A 4-byte integer takes offset 0 with its indicator at 4, ending at 6; a VARYING of 5 then
    // starts at 8, ends at 15, and has its indicator at 16.
    size = (size + 7) & ~7u;
    places[i].offset = size;
    size += ValueSize(Var(i));
    size = (size + 1) & ~1u;
    places[i].nullOffset = size;
    size += sizeof(ISC_SHORT);
  }
  // Sized before any pointer is taken: resizing the buffer later would leave sqldata and sqlind
  // dangling.
  buffer.assign(size, 0);
  for (int i = 0; i < Count(); ++i) {
    XSQLVAR& var = Var(i);
    var.sqltype = static_cast<ISC_SHORT>(var.sqltype | 1);
    var.sqldata = reinterpret_cast<ISC_SCHAR*>(buffer.data() + places[i].offset);
    var.sqlind = reinterpret_cast<ISC_SHORT*>(buffer.data() + places[i].nullOffset);
  }
  return places;
}

FirebirdStatement FirebirdPrepare(FirebirdAttachment& attachment, FirebirdTransaction& transaction,
                                  const std::string& sql, unsigned short dialect, const std::string& context) {
  // The length is passed as an unsigned short, where 65536 would turn into 0.
  if (sql.size() > USHRT_MAX) throw DataError(context + ": the statement is too long");
  const FirebirdClient& client = attachment.Client();
  FirebirdStatus status(client);
  isc_stmt_handle handle{};
  client.Api().allocateStatement(status.get(), attachment.get(), &handle);
  status.Check(context);
  FirebirdStatement statement(attachment.SharedClient(), handle);
  // Described afterwards, in an area of the size the statement needs.
  client.Api().prepare(status.get(), transaction.get(), statement.get(), static_cast<unsigned short>(sql.size()),
                       sql.c_str(), dialect, nullptr);
  status.Check(context);
  return statement;
}

namespace {

FirebirdSqlda Describe(FirebirdStatement& statement, bool parameters, const std::string& context) {
  const FirebirdApi& api = statement.Client().Api();
  const auto call = parameters ? api.describeBind : api.describe;
  FirebirdStatus status(statement.Client());
  // A first call with room for one tells how many there are.
  FirebirdSqlda area(1);
  call(status.get(), statement.get(), SQLDA_VERSION1, area.get());
  status.Check(context);
  // With seven columns the first call sets sqld to 7 while sqln is 1, so a second area is
  // described; none or one fits already.
  if (area.Count() <= area.get()->sqln) return area;
  FirebirdSqlda whole(area.Count());
  call(status.get(), statement.get(), SQLDA_VERSION1, whole.get());
  status.Check(context);
  return whole;
}

}  // namespace

FirebirdSqlda FirebirdDescribeColumns(FirebirdStatement& statement, const std::string& context) {
  return Describe(statement, false, context);
}

FirebirdSqlda FirebirdDescribeParameters(FirebirdStatement& statement, const std::string& context) {
  return Describe(statement, true, context);
}

}  // namespace eleve
