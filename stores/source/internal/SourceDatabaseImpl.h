#pragma once
// The inside of the pedagogy database connection, shared by the connection,
// its statements and the values they read: the client, the attachment, the
// one transaction, the statements to close with it, and the text decoder.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "source/FirebirdClient.h"
#include "source/FirebirdText.h"
#include "source/SourceDatabase.h"

namespace eleve {

class SourceCursor;

struct SourceDatabase::Impl {
  std::string dbName;
  std::optional<SourceLogin> login;  // none: the environment's
  std::shared_ptr<const FirebirdClient> client;
  FirebirdAttachment attachment;
  FirebirdTransaction transaction;
  std::vector<SourceCursor*> cursors;  // every statement made on this connection
  FirebirdTextDecoder decoder;
};

}  // namespace eleve
