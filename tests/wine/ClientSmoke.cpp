// A Windows program that proves the test client library under wine: it loads
// the client the way the Windows build does (LoadLibrary, GetProcAddress),
// makes a database on a Z:\ path through the embedded engine, stores and
// reads back windows-1256 text and a date, and reports a bad path's message.
//
// Usage: ClientSmoke.exe [library [folder]]
//   library  the client to load (default fbclient.dll)
//   folder   a Windows folder to work in (default Z:\tmp); a folder of this
//            run's own is made there and removed at the end
// Exits 0 when every check passed.
#include <windows.h>

#include <ibase.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// Thrown when the run cannot go on, such as a missing library, a missing export or a failed client
// call. A check that merely comes out wrong goes through Expect instead, so the later checks still
// run.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The client's calls, looked up by name as the Windows build does.
struct Client {
  // The calls below point into this module, so they are usable only while it stays loaded.
  HMODULE module = nullptr;
// decltype takes the pointer's type from the ibase.h declaration without using the function
// itself, so the program needs no import library and a call with wrong arguments still fails to
// compile.
#define CLIENT_CALL(name) decltype(&::name) name = nullptr;
// One list serves both to declare the pointers and to resolve them, so a new call is added here
// alone. Some entries, such as isc_start_multiple, are not called by this program; listing them
// makes the load fail when the library does not export them.
#define CLIENT_CALLS(X)                                                                                            \
  X(isc_attach_database) X(isc_create_database) X(isc_detach_database) X(isc_drop_database) X(isc_database_info) \
  X(isc_start_transaction) X(isc_start_multiple) X(isc_commit_transaction) X(isc_rollback_transaction)            \
  X(isc_dsql_allocate_statement) X(isc_dsql_alloc_statement2) X(isc_dsql_prepare) X(isc_dsql_describe)            \
  X(isc_dsql_describe_bind) X(isc_dsql_execute) X(isc_dsql_execute2) X(isc_dsql_execute_immediate)                \
  X(isc_dsql_fetch) X(isc_dsql_free_statement) X(isc_dsql_sql_info) X(isc_service_attach) X(isc_service_detach)   \
  X(isc_service_start) X(isc_service_query) X(fb_interpret) X(isc_interprete) X(isc_sql_interprete)              \
  X(isc_sqlcode) X(isc_vax_integer) X(isc_portable_integer) X(isc_decode_date) X(isc_encode_date)                \
  X(isc_decode_sql_date) X(isc_encode_sql_date) X(isc_decode_sql_time) X(isc_encode_sql_time)                    \
  X(isc_decode_timestamp) X(isc_encode_timestamp)
  CLIENT_CALLS(CLIENT_CALL)
#undef CLIENT_CALL

  explicit Client(const char* library) {
    module = LoadLibraryA(library);
    if (module == nullptr) throw Failure(std::string("LoadLibrary failed for ") + library);
    // Names are collected rather than thrown at the first miss, so one run reports the whole list
    // of absent exports.
    std::string missing;
#define RESOLVE(name)                                                                    \
  name = reinterpret_cast<decltype(name)>(reinterpret_cast<void*>(GetProcAddress(module, #name))); \
  if (name == nullptr) missing += " " #name;
    CLIENT_CALLS(RESOLVE)
#undef RESOLVE
    if (!missing.empty()) throw Failure(std::string(library) + " lacks:" + missing);
  }
  // The objects holding a Client reference call through it in their destructors, so they must be
  // gone before the library is unloaded. Run keeps this order by declaring its Client first.
  ~Client() { FreeLibrary(module); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Joins the chained messages of a status vector with " / ". A vector carries a general error
  // followed by its details, and the part that matters, such as a file name, is often in a later
  // one.
  std::string Message(const ISC_STATUS* status) const {
    std::string text;
    char line[512];
    const ISC_STATUS* cursor = status;
    // fb_interpret moves the cursor past the message it has just written and returns 0 when none
    // is left, which ends the loop.
    while (fb_interpret(line, sizeof line, &cursor) > 0) {
      if (!text.empty()) text += " / ";
      text += line;
    }
    return text;
  }

  // A failed call leaves 1 in status[0] and a nonzero error code in status[1]. Success leaves 1
  // and 0, and warnings come after that zero, so neither throws. The text in what tells which call
  // failed.
  void Check(const ISC_STATUS* status, const char* what) const {
    if (status[0] == 1 && status[1] != 0) throw Failure(std::string(what) + ": " + Message(status));
  }
};

// The counter runs in ticks and the frequency is ticks per second. At 10,000,000 ticks per second,
// a difference of 25,000 gives 0.0025, which Run prints as 2.5 ms.
double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

std::string Bytes(const std::string& text) {
  std::string out;
  char hex[4];
  // The loop variable is unsigned so that a byte above 7f is not sign-extended: e3 prints as "e3
  // ", where a signed char would become ffffffe3 and be cut off by the four-byte buffer.
  for (unsigned char c : text) {
    std::snprintf(hex, sizeof hex, "%02x ", c);
    out += hex;
  }
  return out;
}

std::string Narrow(const std::wstring& wide, UINT codePage) {
  // With -1 as the input length the conversion includes the terminating zero, so the size counts
  // it too. L"ab" gives 3: the buffer holds three bytes and the resize below trims it to the two
  // real ones.
  const int size = WideCharToMultiByte(codePage, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(size_t(size), '\0');
  WideCharToMultiByte(codePage, 0, wide.c_str(), -1, out.data(), size, nullptr, nullptr);
  out.resize(size_t(size) - 1);
  return out;
}

// Builds the parameter block for attach or create: a version byte, then items of tag, one-byte
// length and value. For attach that is 1 + 1 + 1 + 6 = 9 bytes; create adds a six-byte dialect
// item, giving 15.
std::string Dpb(bool create) {
  std::string dpb(1, char(isc_dpb_version1));
  const std::string user = "SYSDBA";
  dpb += char(isc_dpb_user_name);
  dpb += char(user.size());
  dpb += user;
  if (create) {
    dpb += char(isc_dpb_sql_dialect);
    dpb += char(4);
    // The value is 3 as a four-byte little-endian integer. The explicit length is needed because
    // appending it as a C string would stop at the first zero byte and leave one byte where the
    // item promises four.
    dpb.append("\x03\x00\x00\x00", 4);
  }
  return dpb;
}

// An XSQLDA with room for a number of columns, freed with the object.
struct Sqlda {
  // XSQLDA ends in an array declared with one element, so the real size depends on the column
  // count and the memory is taken as raw bytes. Zero filling leaves each sqldata and sqlind null
  // until the caller sets it. sqln holds the capacity, while the client reports the number in use
  // in sqld.
  std::vector<char> storage;
  explicit Sqlda(int columns) : storage(XSQLDA_LENGTH(columns), '\0') {
    get()->version = SQLDA_VERSION1;
    get()->sqln = short(columns);
  }
  XSQLDA* get() { return reinterpret_cast<XSQLDA*>(storage.data()); }
};

class Database {
 public:
  // The handle must be 0 going into the call, which its initializer ensures. When Check throws,
  // the destructor does not run, so a Database that exists has been attached. The client is kept
  // by reference and must outlive this object.
  Database(const Client& client, const std::string& path, bool create) : client_(client) {
    ISC_STATUS_ARRAY status{};
    const std::string dpb = Dpb(create);
    if (create) {
      client_.isc_create_database(status, 0, path.c_str(), &handle_, short(dpb.size()), dpb.data(), 0);
    } else {
      client_.isc_attach_database(status, 0, path.c_str(), &handle_, short(dpb.size()), dpb.data());
    }
    client_.Check(status, create ? "isc_create_database" : "isc_attach_database");
  }
  ~Database() {
    // A successful drop sets the handle back to 0, so there is nothing left to detach after Drop.
    // The status of the detach is ignored because throwing from a destructor during unwinding
    // would end the program.
    if (handle_ != 0) {
      ISC_STATUS_ARRAY status{};
      client_.isc_detach_database(status, &handle_);
    }
  }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  isc_db_handle* handle() { return &handle_; }
  void Drop() {
    ISC_STATUS_ARRAY status{};
    client_.isc_drop_database(status, &handle_);
    client_.Check(status, "isc_drop_database");
  }

 private:
  const Client& client_;
  isc_db_handle handle_ = 0;
};

// Rolls back on destruction unless Commit succeeded, so an exception between the two leaves no
// half-done work. It must be destroyed before its Database, which declaring it later in the same
// or an inner scope ensures.
class Transaction {
 public:
  Transaction(const Client& client, Database& db) : client_(client) {
    ISC_STATUS_ARRAY status{};
    // A read-write snapshot transaction that waits on a lock conflict instead of failing at once.
    // Its length is cast to long in the call because variable arguments are not converted, and
    // size_t is wider than long on 64-bit Windows.
    static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency, isc_tpb_wait};
    // The variable-argument call: count, then (database, tpb length, tpb).
    client_.isc_start_transaction(status, &handle_, 1, db.handle(), long(sizeof tpb), tpb);
    client_.Check(status, "isc_start_transaction");
  }
  ~Transaction() {
    if (handle_ != 0) {
      ISC_STATUS_ARRAY status{};
      client_.isc_rollback_transaction(status, &handle_);
    }
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  isc_tr_handle* handle() { return &handle_; }
  void Commit() {
    ISC_STATUS_ARRAY status{};
    // Success sets the handle to 0, so the destructor does nothing more. After a failed commit the
    // handle is still set, Check throws and the destructor rolls back.
    client_.isc_commit_transaction(status, &handle_);
    client_.Check(status, "isc_commit_transaction");
  }

 private:
  const Client& client_;
  isc_tr_handle handle_ = 0;
};

class Statement {
 public:
  Statement(const Client& client, Database& db) : client_(client) {
    ISC_STATUS_ARRAY status{};
    client_.isc_dsql_allocate_statement(status, db.handle(), &handle_);
    client_.Check(status, "isc_dsql_allocate_statement");
  }
  ~Statement() {
    ISC_STATUS_ARRAY status{};
    // DSQL_drop releases the statement together with any cursor open on it, so SelectAll needs no
    // separate close. The attachment must still be open at this point.
    client_.isc_dsql_free_statement(status, &handle_, DSQL_drop);
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  isc_stmt_handle* handle() { return &handle_; }

 private:
  const Client& client_;
  isc_stmt_handle handle_ = 0;
};

void Execute(const Client& client, Database& db, Transaction& tr, const std::string& sql) {
  ISC_STATUS_ARRAY status{};
  // A length of 0 means that the SQL ends at its zero byte. The 3 is the SQL dialect, the same one
  // Dpb sets for a new database; in it DATE is a plain date without a time. The SQL text itself
  // labels a failure.
  client.isc_dsql_execute_immediate(status, db.handle(), tr.handle(), 0, sql.c_str(), 3, nullptr);
  client.Check(status, sql.c_str());
}

struct Row {
  int id = 0;
  std::string name;
  std::tm born{};
};

// Inserts a row through bound parameters: the text as bytes, the date encoded
// from a struct tm by the client.
void Insert(const Client& client, Database& db, Transaction& tr, const Row& row) {
  Statement statement(client, db);
  ISC_STATUS_ARRAY status{};
  const char* sql = "INSERT INTO ELEVE (ID, NOM, NE) VALUES (?, ?, ?)";
  client.isc_dsql_prepare(status, tr.handle(), statement.handle(), 0, sql, 3, nullptr);
  client.Check(status, "isc_dsql_prepare insert");
  Sqlda in(3);
  // Describing the parameters sets sqld, which the next check needs. The described types are then
  // replaced by the types of the buffers supplied here, and the engine converts to the column
  // types.
  client.isc_dsql_describe_bind(status, statement.handle(), 1, in.get());
  client.Check(status, "isc_dsql_describe_bind");
  if (in.get()->sqld != 3) throw Failure("insert has " + std::to_string(in.get()->sqld) + " parameters, not 3");
  // The descriptor stores only addresses, so id, date and the row's name must stay alive and
  // unmoved until isc_dsql_execute returns.
  ISC_LONG id = row.id;
  std::tm born = row.born;
  ISC_DATE date = 0;
  client.isc_encode_sql_date(&born, &date);
  XSQLVAR* vars = in.get()->sqlvar;
  // The plain type codes, without the null bit, say that no parameter is null, so sqlind can stay
  // unset.
  vars[0].sqltype = SQL_LONG;
  vars[0].sqldata = reinterpret_cast<ISC_SCHAR*>(&id);
  // SQL_TEXT takes its length from sqllen and needs neither a length prefix nor a terminator. The
  // first test name goes as exactly 11 bytes.
  vars[1].sqltype = SQL_TEXT;
  vars[1].sqllen = short(row.name.size());
  vars[1].sqldata = const_cast<ISC_SCHAR*>(row.name.data());
  vars[2].sqltype = SQL_TYPE_DATE;
  vars[2].sqldata = reinterpret_cast<ISC_SCHAR*>(&date);
  client.isc_dsql_execute(status, tr.handle(), statement.handle(), 1, in.get());
  client.Check(status, "isc_dsql_execute insert");
}

std::vector<Row> SelectAll(const Client& client, Database& db, Transaction& tr) {
  Statement statement(client, db);
  ISC_STATUS_ARRAY status{};
  Sqlda out(3);
  const char* sql = "SELECT ID, NOM, NE FROM ELEVE ORDER BY ID";
  client.isc_dsql_prepare(status, tr.handle(), statement.handle(), 0, sql, 3, out.get());
  client.Check(status, "isc_dsql_prepare select");
  client.isc_dsql_describe(status, statement.handle(), 1, out.get());
  client.Check(status, "isc_dsql_describe");
  XSQLVAR* vars = out.get()->sqlvar;
  // The lowest bit of sqltype only marks a nullable column and is masked off: NOM has no NOT NULL,
  // so it may come as 449 where SQL_VARYING is 448. The name buffer below relies on the VARCHAR
  // layout.
  if ((vars[1].sqltype & ~1) != SQL_VARYING) throw Failure("NOM is not described as VARCHAR");
  ISC_LONG id = 0;
  // A VARCHAR arrives as a two-byte length followed by its bytes, and sqllen counts only the
  // bytes. VARCHAR(40) in character set NONE therefore needs 42.
  std::vector<char> name(sizeof(short) + size_t(vars[1].sqllen));
  ISC_DATE date = 0;
  short nulls[3] = {};
  vars[0].sqldata = reinterpret_cast<ISC_SCHAR*>(&id);
  vars[1].sqldata = name.data();
  vars[2].sqldata = reinterpret_cast<ISC_SCHAR*>(&date);
  // Nullable columns need an indicator address for the fetch to write to.
  for (int i = 0; i < 3; ++i) vars[i].sqlind = &nulls[i];
  client.isc_dsql_execute(status, tr.handle(), statement.handle(), 1, nullptr);
  client.Check(status, "isc_dsql_execute select");
  std::vector<Row> rows;
  // Each fetch overwrites the same three buffers, so their content is copied into a Row before the
  // next one. A nonzero result ends the loop, whether the rows ran out or an error occurred.
  while (client.isc_dsql_fetch(status, statement.handle(), 1, out.get()) == 0) {
    Row row;
    row.id = id;
    short length = 0;
    // The prefix is copied out because a char buffer promises no alignment for a short.
    std::memcpy(&length, name.data(), sizeof length);
    row.name.assign(name.data() + sizeof(short), size_t(length));
    client.isc_decode_sql_date(&date, &row.born);
    rows.push_back(row);
  }
  // 100 is the normal end of the rows, not an error. Other codes go through Check, so a failed
  // fetch is not taken for a short result.
  if (status[1] != 100) client.Check(status, "isc_dsql_fetch");
  return rows;
}

int PageSize(const Client& client, Database& db) {
  ISC_STATUS_ARRAY status{};
  const char items[] = {isc_info_page_size, isc_info_end};
  char buffer[32] = {};
  client.isc_database_info(status, db.handle(), sizeof items, items, sizeof buffer, buffer);
  client.Check(status, "isc_database_info");
  // The reply repeats the requested tag when the item was answered; another tag there means that
  // no value follows.
  if (buffer[0] != isc_info_page_size) throw Failure("isc_database_info gave no page size");
  // After the tag come a two-byte length and the value, both little-endian. Length bytes 04 00
  // followed by 00 20 00 00 give a length of 4 and a page size of 8192.
  const short length = short(client.isc_vax_integer(buffer + 1, 2));
  return int(client.isc_vax_integer(buffer + 3, length));
}


// A service request item: tag, two-byte length, the bytes.
void AddString(std::string& spb, char tag, const std::string& value) {
  spb += tag;
  // The low byte goes first: a 300-byte value is preceded by 2c 01. These items have two-byte
  // lengths, unlike the one-byte lengths in Dpb and in the service attach block.
  spb += char(value.size() & 0xff);
  spb += char(value.size() >> 8);
  spb += value;
}

// Runs one backup or restore through the embedded service manager and waits
// for its end; the file names go as the Windows program gives them.
void RunService(const Client& client, const std::string& request, const char* what) {
  ISC_STATUS_ARRAY status{};
  isc_svc_handle service = 0;
  // The 6 is the length of the user name appended next, and the two must change together.
  std::string attach = {char(isc_spb_version), char(isc_spb_current_version), char(isc_spb_user_name), 6};
  attach += "SYSDBA";
  client.isc_service_attach(status, 0, "service_mgr", &service, (unsigned short)attach.size(), attach.data());
  client.Check(status, "isc_service_attach");
  std::string failure;
  client.isc_service_start(status, &service, nullptr, (unsigned short)request.size(), request.data());
  // From here on an error is stored rather than thrown, because the service handle has no owning
  // object and must reach isc_service_detach first. A failed start also skips the polling loop.
  if (status[0] == 1 && status[1] != 0) failure = client.Message(status);
  // Without verbose output the service gives empty lines until it ends.
  for (int polls = 0; failure.empty() && polls < 1000; ++polls) {
    const char items[] = {isc_info_svc_line};
    char buffer[1024] = {};
    client.isc_service_query(status, &service, nullptr, 0, nullptr, sizeof items, items, sizeof buffer, buffer);
    if (status[0] == 1 && status[1] != 0) {
      failure = client.Message(status);
      break;
    }
    if (buffer[0] != isc_info_svc_line) break;
    const short length = short(client.isc_vax_integer(buffer + 1, 2));
    if (length == 0) break;
    // The line has no terminator of its own, so the precision limits the output to the length
    // given in the reply.
    std::printf("  %s: %.*s\n", what, int(length), buffer + 3);
  }
  client.isc_service_detach(status, &service);
  if (!failure.empty()) throw Failure(std::string(what) + ": " + failure);
}

std::tm Date(int year, int month, int day) {
  std::tm tm{};
  // struct tm counts years from 1900 and months from 0: Date(2011, 3, 15) stores 111, 2 and 15.
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  return tm;
}

// Removes this run's folder and whatever a failed run left in it.
class WorkFolder {
 public:
  WorkFolder(std::wstring run, std::wstring inner) : run_(std::move(run)), inner_(std::move(inner)) {
    // The outer folder has to exist before the inner one. CreateDirectoryW also fails for a folder
    // that is already there, so a run does not take over one it did not make.
    if (!CreateDirectoryW(run_.c_str(), nullptr) || !CreateDirectoryW(inner_.c_str(), nullptr)) {
      throw Failure("cannot make the work folder");
    }
  }
  ~WorkFolder() {
    // RemoveDirectoryW removes only empty folders, so a new file that Run creates must be added to
    // this list. Names that do not exist just fail to delete, which is ignored. The inner folder
    // has to go before the outer one.
    for (const wchar_t* name : {L"\\test.fdb", L"\\test.fbk", L"\\restored.fdb"}) {
      DeleteFileW((inner_ + name).c_str());
    }
    RemoveDirectoryW(inner_.c_str());
    RemoveDirectoryW(run_.c_str());
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

 private:
  std::wstring run_, inner_;
};

// Counts failed expectations over the whole run; main turns it into the exit code.
int failures = 0;

void Expect(bool ok, const std::string& what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
  if (!ok) ++failures;
}

void Run(const char* library, const std::wstring& parent) {
  // Declaration order matters here: destruction runs backwards, so databases are detached first,
  // then the work folder is removed, and the library is unloaded last.
  Client client(library);
  std::printf("loaded %s, ANSI code page %u\n", library, GetACP());

  // A folder of this run's own with an Arabic name, so that the file name
  // travels through the code-page conversion.
  const std::wstring runFolder = parent + L"\\eleve-wine-smoke-" + std::to_wstring(GetCurrentProcessId());
  const std::wstring arabicFolder = runFolder + L"\\\x0645\x062F\x0631\x0633\x0629";  // "مدرسة"
  WorkFolder work(runFolder, arabicFolder);
  const std::wstring file = arabicFolder + L"\\test.fdb";
  const std::string utf8Path = Narrow(file, CP_UTF8);
  // The name as a Windows program passes it: in its ANSI code page when that
  // can spell it, else in UTF-8.
  const std::string ansiPath = GetACP() == 1256 ? Narrow(file, CP_ACP) : utf8Path;
  std::printf("database %s\n", utf8Path.c_str());

  // windows-1256 bytes: "محمد بن علي" and "فاطمة الزهراء".
  const std::vector<Row> expected = {
      {1, "\xe3\xcd\xe3\xcf\x20\xc8\xe4\x20\xda\xe1\xed", Date(2011, 3, 15)},
      {2, "\xdd\xc7\xd8\xe3\xc9\x20\xc7\xe1\xd2\xe5\xd1\xc7\xc1", Date(2010, 12, 31)},
  };
  {
    // The scope ends the attachment, so the later rounds open the file afresh instead of sharing
    // this one.
    Database db(client, ansiPath, true);
    Expect(PageSize(client, db) > 0, "isc_database_info page size " + std::to_string(PageSize(client, db)));
    {
      Transaction tr(client, db);
      Execute(client, db, tr,
              "CREATE TABLE ELEVE (ID INTEGER NOT NULL, NOM VARCHAR(40) CHARACTER SET NONE, NE DATE)");
      // The new table must be committed before the inserts are prepared, hence a transaction of
      // its own.
      tr.Commit();
    }
    Transaction tr(client, db);
    for (const Row& row : expected) Insert(client, db, tr, row);
    tr.Commit();
  }
  // Asks Windows for the wide name, which shows that the narrow path given to the engine led to
  // the same file.
  DWORD attributes = GetFileAttributesW(file.c_str());
  Expect(attributes != INVALID_FILE_ATTRIBUTES, "database file exists under its Windows name");

  // Read back through the UTF-8 spelling of the same name.
  std::vector<double> times;
  std::vector<Row> rows;
  for (int round = 0; round < 5; ++round) {
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    {
      // The inner scope puts the rollback and the detach inside the measured time. Rolling back is
      // enough because the round only reads. Each round replaces rows, so the checks below see the
      // last one.
      Database db(client, utf8Path, false);
      Transaction tr(client, db);
      rows = SelectAll(client, db, tr);
    }
    QueryPerformanceCounter(&end);
    times.push_back(Seconds(start, end));
  }
  Expect(rows.size() == expected.size(), "read " + std::to_string(rows.size()) + " rows");
  // Bounded by both sizes, so a wrong row count is reported above without reading past either
  // vector.
  for (size_t i = 0; i < rows.size() && i < expected.size(); ++i) {
    Expect(rows[i].name == expected[i].name,
           "row " + std::to_string(rows[i].id) + " text bytes " + Bytes(rows[i].name));
    const std::tm& got = rows[i].born;
    const std::tm& want = expected[i].born;
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", got.tm_year + 1900, got.tm_mon + 1, got.tm_mday);
    // Only the three date fields are compared, since decoding may also fill others, such as the
    // weekday, that Date leaves at zero.
    Expect(got.tm_year == want.tm_year && got.tm_mon == want.tm_mon && got.tm_mday == want.tm_mday,
           "row " + std::to_string(rows[i].id) + " date " + text);
  }
  std::sort(times.begin(), times.end());
  // With five sorted times, index 2 is the median; a change in the number of rounds must change it
  // too.
  std::printf("attach+query+detach: min %.1f ms, median %.1f ms, max %.1f ms (5 rounds)\n",
              times.front() * 1000, times[2] * 1000, times.back() * 1000);

  // Backup and restore through the service manager: the backup file in the
  // ANSI spelling, the restored database in UTF-8.
  {
    const std::wstring backupFile = arabicFolder + L"\\test.fbk";
    const std::wstring restoredFile = arabicFolder + L"\\restored.fdb";
    const std::string backupAnsi = GetACP() == 1256 ? Narrow(backupFile, CP_ACP) : Narrow(backupFile, CP_UTF8);
    const std::string restoredUtf8 = Narrow(restoredFile, CP_UTF8);
    // A request is one action byte followed by its items. Backup reads the database and writes the
    // backup file; restore uses the same two tags with the roles reversed.
    std::string backup(1, char(isc_action_svc_backup));
    AddString(backup, char(isc_spb_dbname), utf8Path);
    AddString(backup, char(isc_spb_bkp_file), backupAnsi);
    RunService(client, backup, "backup");
    Expect(GetFileAttributesW(backupFile.c_str()) != INVALID_FILE_ATTRIBUTES, "backup file exists under its Windows name");
    std::string restore(1, char(isc_action_svc_restore));
    AddString(restore, char(isc_spb_bkp_file), backupAnsi);
    AddString(restore, char(isc_spb_dbname), restoredUtf8);
    restore += char(isc_spb_options);
    // This option creates a new database and refuses to replace an existing one. The number
    // follows its tag as four bytes without a length, in the little-endian order that it already
    // has in memory on Windows.
    const ISC_LONG options = isc_spb_res_create;
    restore.append(reinterpret_cast<const char*>(&options), 4);
    RunService(client, restore, "restore");
    Database restored(client, restoredUtf8, false);
    std::vector<Row> restoredRows;
    {
      Transaction tr(client, restored);
      // The transaction ends with this scope, so none is open on the database when Drop runs.
      restoredRows = SelectAll(client, restored, tr);
    }
    // The size comparison comes first and guards the access to element 0 when the restore brought
    // no rows.
    Expect(restoredRows.size() == expected.size() && restoredRows[0].name == expected[0].name,
           "restored database holds the rows");
    // Drop detaches and deletes the database file through the engine. The backup is an ordinary
    // file and is deleted through Windows.
    restored.Drop();
    DeleteFileW(backupFile.c_str());
  }

  // A path whose folder does not exist: the engine must name the Linux file,
  // not read the drive letter as a host.
  {
    const std::string bad = Narrow(parent, CP_UTF8) + "\\no-such-folder-eleve\\none.fdb";
    ISC_STATUS_ARRAY status{};
    isc_db_handle handle = 0;
    const std::string dpb = Dpb(false);
    // Called directly because the Database constructor would throw, and here the error itself is
    // what gets examined.
    client.isc_attach_database(status, 0, bad.c_str(), &handle, short(dpb.size()), dpb.data());
    const std::string message = client.Message(status);
    std::printf("bad path %s -> sqlcode %ld: %s\n", bad.c_str(), long(client.isc_sqlcode(status)), message.c_str());
    Expect(status[1] != 0 && handle == 0, "attach to a bad path fails");
    // The path was given with backslashes, so finding it with a forward slash shows that the
    // engine worked on the translated name.
    Expect(message.find("no-such-folder-eleve/none.fdb") != std::string::npos,
           "the message names the Linux path");
  }

  {
    // Dropping needs an attachment, so the file is opened once more. After a successful Drop the
    // handle is 0 and the destructor skips the detach.
    Database db(client, utf8Path, false);
    db.Drop();
  }
  Expect(GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES, "dropped database file is gone");
}

}  // namespace

int main(int argc, char** argv) {
  const char* library = argc > 1 ? argv[1] : "fbclient.dll";
  std::wstring parent = L"Z:\\tmp";
  if (argc > 2) {
    const std::string given = argv[2];
    parent.assign(given.begin(), given.end());
  }
  try {
    Run(library, parent);
  } catch (const std::exception& error) {
    // By now unwinding has already detached databases, removed the work folder and unloaded the
    // library, as far as each had been set up.
    std::printf("FAILED: %s\n", error.what());
    return 1;
  }
  std::printf("%s\n", failures == 0 ? "all checks passed" : "some checks failed");
  return failures == 0 ? 0 : 1;
}
