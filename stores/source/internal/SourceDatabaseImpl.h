#pragma once
// The inside of the pedagogy database connection, shared by the connection,
// its statements and the values they read: the client, the attachment, the
// one transaction, the statements to close with it, and the text decoder.

#include <memory>
#include <string>
#include <vector>

#include "source/FirebirdClient.h"
#include "source/FirebirdText.h"
#include "common/RegionalSettings.h"
#include "source/SourceDatabase.h"

namespace eleve {

class SourceCursor;

struct SourceDatabase::Impl {
  std::string dbName;
  std::shared_ptr<const FirebirdClient> client;
  FirebirdAttachment attachment;
  FirebirdTransaction transaction;
  std::vector<SourceCursor*> cursors;  // every statement made on this connection
  FirebirdTextDecoder decoder;
};

// The value of one column as read from a row, before it is turned into text,
// a number or an integer.
struct SourceField::Value {
  enum class Kind { kNull, kText, kInteger, kScaled, kFloat, kDate, kTime, kTimestamp, kBoolean, kUnsupported };
  Kind kind = Kind::kNull;
  std::string text;      // kText: UTF-8, as stored (blanks kept)
  int64_t integer = 0;   // kInteger, kBoolean; kScaled: integer * 10^scale
  int scale = 0;
  double real = 0;       // kFloat
  CivilDateTime date{};  // kDate, kTime, kTimestamp
  unsigned sqlType = 0;  // kUnsupported: the client's type number
  std::string column;    // the column's name, for failure texts
};

}  // namespace eleve
