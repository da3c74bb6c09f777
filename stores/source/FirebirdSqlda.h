#pragma once
// Statements through the client's classic calls: preparing one, and the
// descriptor areas (XSQLDA) that describe its result columns or its
// parameters and point at the buffer their values are read from or sent in.

#include <ibase.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "source/FirebirdClient.h"

namespace eleve {

// An XSQLDA with room for a number of variables, in storage of its own.
class FirebirdSqlda {
 public:
  explicit FirebirdSqlda(int capacity = 1);
  FirebirdSqlda Copy() const;

  XSQLDA* get() const { return area_.get(); }
  // The variables the client described (sqld).
  int Count() const { return area_->sqld; }
  XSQLVAR& Var(int index) const { return area_->sqlvar[index]; }

  // The type of a variable without the bit that says it may be NULL.
  static int TypeOf(const XSQLVAR& var) { return var.sqltype & ~1; }
  // The bytes a variable's value takes (a VARYING's length word included).
  static unsigned ValueSize(const XSQLVAR& var);

  // Lays the described variables out in one buffer (each value at an 8-byte
  // boundary, its NULL indicator after it), marks every one as one that may
  // be NULL, so that the client always sets its indicator, and points them
  // into buffer, which it sizes. Returns where each value and indicator is.
  struct Place {
    unsigned offset = 0;
    unsigned nullOffset = 0;
  };
  std::vector<Place> PointInto(std::vector<unsigned char>& buffer);

 private:
  struct Free {
    void operator()(XSQLDA* area) const { std::free(area); }
  };
  std::unique_ptr<XSQLDA, Free> area_;
};

// Allocates a statement on the attachment and prepares sql (in the SQL
// dialect given) in the transaction. Raises DataError "<context>: <reason>".
FirebirdStatement FirebirdPrepare(FirebirdAttachment& attachment, FirebirdTransaction& transaction,
                                  const std::string& sql, unsigned short dialect, const std::string& context);

// The result columns of a prepared statement, and its parameters, as the
// client describes them (no data pointers set). Raise DataError "<context>: <reason>".
FirebirdSqlda FirebirdDescribeColumns(FirebirdStatement& statement, const std::string& context);
FirebirdSqlda FirebirdDescribeParameters(FirebirdStatement& statement, const std::string& context);

}  // namespace eleve
