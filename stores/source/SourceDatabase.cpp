/*
 * Connects to the database and runs select statements on it through SourceCursor, which does the
 * fetching and reading of values. All statements share the connection's single transaction, which
 * opening a dataset starts if needed. Datasets can form a master-detail tree: a detail takes its
 * parameters from the master's current row, and moving the master reruns the open details whose
 * values changed. The database keeps a list of cursors so that closing it can detach them before
 * the transaction and the attachment end.
 */
#include "source/SourceDatabase.h"

#include <algorithm>

#include "common/DataError.h"
#include "source/BoundedAttach.h"
#include "source/FirebirdPath.h"
#include "source/internal/SourceCursor.h"
#include "source/internal/SourceDatabaseImpl.h"

namespace eleve {

// --- the connection ----------------------------------------------------------

SourceDatabase::SourceDatabase() : impl_(std::make_unique<Impl>()) {}

// Close returns at once when disconnected, so the cursors are told separately, with true, that the
// database itself is going. Opening a dataset or running a query checks for a null database for
// this reason.
SourceDatabase::~SourceDatabase() {
  Close();
  for (SourceCursor* cursor : impl_->cursors) cursor->Detach(true);
}

SourceDatabase::Impl& SourceDatabase::impl() { return *impl_; }

void SourceDatabase::SetDBName(const std::string& path) {
  if (Connected()) throw DataError("The database path cannot change while the database is connected");
  impl_->dbName = path;
}

const std::string& SourceDatabase::DBName() const { return impl_->dbName; }

void SourceDatabase::SetLogin(std::optional<SourceLogin> login) {
  if (Connected()) throw DataError("The login cannot change while the database is connected");
  impl_->login = std::move(login);
}

void SourceDatabase::Open() {
  if (Connected()) return;
  if (impl_->dbName.empty()) throw DataError("Cannot open the database: no database path is set");
  // The client is kept after Close, so a later Open does not load it again.
  if (!impl_->client) impl_->client = FirebirdClient::Load();
  // A server that does not answer ends the connect after a bounded wait
  // instead of the client's default of three minutes.
  if (IsServerDatabasePath(impl_->dbName)) {
    // The time limit travels with the connect request itself, and a null login means that none was
    // set.
    impl_->attachment =
        FirebirdAttach(impl_->client, impl_->dbName, FirebirdConnectTimeoutItem(kServerConnectTimeoutSeconds),
                       impl_->login ? &*impl_->login : nullptr);
    return;
  }
  // The embedded engine has no such bound of its own.
  impl_->attachment = AttachWithin(impl_->client, impl_->dbName, {}, std::chrono::seconds(kEngineAttachLimitSeconds),
                                     impl_->login);
}

void SourceDatabase::Close() {
  if (!Connected()) return;
  // The order matters: statements live on the attachment, and Firebird refuses to detach while a
  // transaction is still active.
  for (SourceCursor* cursor : impl_->cursors) cursor->Detach(false);
  impl_->transaction.End();
  impl_->attachment.End();
}

bool SourceDatabase::Connected() const { return static_cast<bool>(impl_->attachment); }

void SourceDatabase::StartTransaction() {
  // Each dataset calls this when it opens, so an active transaction is simply reused.
  if (impl_->transaction) return;
  if (!Connected()) throw DataError("Cannot start a transaction: the database is not connected");
  // A read-write, read-committed transaction that reads the latest committed
  // version of a row and reports a lock conflict at once.
  static constexpr char kParameters[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_nowait, isc_tpb_rec_version,
                                         isc_tpb_read_committed};
  impl_->transaction = FirebirdStartTransaction(impl_->attachment, std::string_view(kParameters, sizeof kParameters));
}

bool SourceDatabase::InTransaction() const { return static_cast<bool>(impl_->transaction); }

// --- datasets ----------------------------------------------------------------

struct SourceDataset::Impl {
  Impl(SourceDatabase& database, std::string name, const std::string& sql)
      : cursor(database, std::move(name), sql) {}

  SourceCursor cursor;
  // These links own nothing. The dataset's constructor sets both directions and its destructor
  // clears them, so neither side is left with a dangling pointer.
  Impl* master = nullptr;
  std::vector<Impl*> details;
  // Kept apart from the cursor's HasRow, because after the last row that row stays current while
  // eof is true.
  bool eof = true;

  // The parameter values from the master's current row (NULL without one).
  std::vector<SourceParameterValue> MasterValues() const {
    std::vector<SourceParameterValue> values;
    for (const std::string& name : cursor.ParameterNames()) {
      if (master == nullptr || !master->cursor.HasRow()) {
        values.emplace_back();
        continue;
      }
      // A parameter is matched to the master by name: for :INDC the value comes from the master's
      // column INDC.
      values.push_back(master->cursor.ParameterValue(master->cursor.ColumnIndex(name)));
    }
    return values;
  }

  // The parameters are bound here, once, so a master should be opened before its details; a detail
  // opened first runs with NULLs.
  void Open() {
    if (cursor.IsOpen()) return;
    SourceDatabase* db = cursor.Database();
    if (db == nullptr || !db->Connected()) throw DataError(cursor.Name() + ": the database is not connected");
    db->StartTransaction();
    cursor.Run(MasterValues());
    eof = !cursor.HasRow();
  }

  void Close() {
    cursor.Close();
    eof = true;
    // Goes down the whole tree, since the rows of a detail belong to a master row that is now
    // gone.
    for (Impl* detail : details) detail->Close();
  }

  void RequireOpen() const {
    if (!cursor.IsOpen()) throw DataError(cursor.Name() + ": the dataset is closed");
  }

  // After a move: each open detail whose parameters no longer match the
  // current row runs again for it (and its own details close).
  void FollowDetails() {
    for (Impl* detail : details) {
      if (!detail->cursor.IsOpen()) continue;
      // When the master moves between rows with equal parameter values, the detail is not rerun
      // and keeps its own position.
      if (detail->MasterValues() == detail->cursor.Bound()) continue;
      // Closing first is required, as Open does nothing on an open cursor. Details further down
      // are closed by this and stay so until their owner opens them again.
      detail->Close();
      detail->Open();
    }
  }
};

SourceDataset::SourceDataset(SourceDatabase& db, std::string name, std::string sql, SourceDataset* master)
    : impl_(std::make_unique<Impl>(db, std::move(name), sql)) {
  if (master != nullptr) {
    // The link goes to the Impl on the heap, whose address stays the same for the life of the
    // dataset.
    impl_->master = master->impl_.get();
    master->impl_->details.push_back(impl_.get());
  }
}

// Master and detail may be destroyed in either order. A detail that has lost its master binds
// NULLs the next time it opens.
SourceDataset::~SourceDataset() {
  if (impl_->master != nullptr) {
    auto& list = impl_->master->details;
    list.erase(std::remove(list.begin(), list.end(), impl_.get()), list.end());
  }
  for (Impl* detail : impl_->details) detail->master = nullptr;
}

void SourceDataset::Open() { impl_->Open(); }

void SourceDataset::Close() { impl_->Close(); }

void SourceDataset::First() {
  impl_->RequireOpen();
  // Rows already passed are gone (they are streamed): run the statement again.
  if (impl_->cursor.Position() > 0) impl_->cursor.Rerun();
  // Set anew because an earlier Next may have left it true; an empty result is at its end right
  // away.
  impl_->eof = !impl_->cursor.HasRow();
  impl_->FollowDetails();
}

void SourceDataset::Next() {
  impl_->RequireOpen();
  // Once the end is reached no further fetch is made, so extra calls to Next are harmless to the
  // cursor.
  if (!impl_->eof && !impl_->cursor.Fetch()) impl_->eof = true;
  impl_->FollowDetails();
}

// A closed dataset counts as being at its end, so a loop that runs until Eof stops without
// reading.
bool SourceDataset::Eof() const { return !impl_->cursor.IsOpen() || impl_->eof; }

bool SourceDataset::Active() const { return impl_->cursor.IsOpen(); }

SourceField SourceDataset::FieldByName(std::string_view column) const {
  return impl_->cursor.FieldByName(column);
}

SourceColumn SourceDataset::Column(std::string_view column) const {
  return SourceColumn(impl_->cursor, std::string(column));
}

SourceField SourceColumn::Field() const {
  // A statement prepared anew (on another connection, maybe to another
  // database) may hold its columns elsewhere: found again then.
  if (preparation_ == 0 || preparation_ != cursor_->Preparation()) {
    // The index is looked up before the preparation number is stored: if the lookup throws, the
    // old number remains and the next read searches again.
    index_ = cursor_->ColumnIndex(name_);
    preparation_ = cursor_->Preparation();
  }
  return cursor_->Field(index_);
}

const std::string& SourceDataset::Name() const { return impl_->cursor.Name(); }

// --- the count query -----------------------------------------------------------

struct SourceQuery::Impl {
  Impl(SourceDatabase& database, std::string name, const std::string& sql)
      : cursor(database, std::move(name), sql) {}
  SourceCursor cursor;
};

SourceQuery::SourceQuery(SourceDatabase& db, std::string name, std::string sql)
    : impl_(std::make_unique<Impl>(db, std::move(name), sql)) {}

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
SourceQuery::~SourceQuery() = default;

// Unlike a dataset's Open, this does not start the transaction; StartTransaction or an opened
// dataset must have done so.
void SourceQuery::ExecQuery() {
  SourceDatabase* db = impl_->cursor.Database();
  if (db == nullptr || !db->InTransaction()) throw DataError(impl_->cursor.Name() + ": the transaction is not active");
  // A query has no master, so each of its parameters gets a default, NULL value.
  impl_->cursor.Run(std::vector<SourceParameterValue>(impl_->cursor.ParameterNames().size()));
}

void SourceQuery::Close() { impl_->cursor.Close(); }

SourceField SourceQuery::FieldByName(std::string_view column) const { return impl_->cursor.FieldByName(column); }

}  // namespace eleve
