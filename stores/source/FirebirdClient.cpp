/*
 * Loads the database client library at run time, gathers its C entry points into a FirebirdApi and
 * builds on them the calls that attach, create, start a transaction and commit. Load must come
 * first: the client it returns is shared by the handles, which call through it when they end. Each
 * operation passes a FirebirdStatus to the client and turns a recorded failure into a DataError or
 * one of its subclasses. A new handle is wrapped in its owning type only after that check.
 * Connection settings travel as a parameter block of tagged, length-prefixed items, built here and
 * handed over with the path.
 */
#include "source/FirebirdClient.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "common/Coding.h"
#include "common/DataError.h"
#include "platform/DatabaseEngine.h"
#include "platform/SharedLibrary.h"

namespace eleve {

#if defined(_WIN32) && defined(__i386__)
// On 32-bit Windows a client's entry points are stdcall, but for those that
// take a variable list (cdecl): an entry point called with another
// convention than its own unbalances the stack on every call. The types are
// taken from the client's header, so these hold as long as that header is
// the client's own; a header that lost its convention stops the build here.
namespace calling_conventions {
enum class Convention { Other, Stdcall, Cdecl, CdeclVariable };
// Fallback for a type that none of the patterns below matches, such as a pointer to a function
// with some other convention. It yields Other, so the assertions fail instead of passing by
// accident.
template <class T>
struct Of {
  static constexpr Convention value = Convention::Other;
};
template <class R, class... A>
struct Of<R(__attribute__((stdcall))*)(A...)> {
  static constexpr Convention value = Convention::Stdcall;
};
template <class R, class... A>
struct Of<R(__attribute__((cdecl))*)(A...)> {
  static constexpr Convention value = Convention::Cdecl;
};
// A variable list needs a pattern of its own, because the trailing ellipsis is part of the
// function type and the fixed-argument patterns do not match it. Such a function is cdecl, as only
// the caller knows how much it pushed.
template <class R, class... A>
struct Of<R (*)(A..., ...)> {
  static constexpr Convention value = Convention::CdeclVariable;
};
template <class T>
constexpr bool IsStdcall = Of<T>::value == Convention::Stdcall;
static_assert(IsStdcall<decltype(FirebirdApi::attachDatabase)>);
static_assert(IsStdcall<decltype(FirebirdApi::createDatabase)>);
static_assert(IsStdcall<decltype(FirebirdApi::detachDatabase)>);
static_assert(Of<decltype(FirebirdApi::startTransaction)>::value == Convention::CdeclVariable);
static_assert(IsStdcall<decltype(FirebirdApi::commitTransaction)>);
static_assert(IsStdcall<decltype(FirebirdApi::rollbackTransaction)>);
static_assert(IsStdcall<decltype(FirebirdApi::allocateStatement)>);
static_assert(IsStdcall<decltype(FirebirdApi::prepare)>);
static_assert(IsStdcall<decltype(FirebirdApi::describe)>);
static_assert(IsStdcall<decltype(FirebirdApi::describeBind)>);
static_assert(IsStdcall<decltype(FirebirdApi::execute)>);
static_assert(IsStdcall<decltype(FirebirdApi::executeImmediate)>);
static_assert(IsStdcall<decltype(FirebirdApi::fetch)>);
static_assert(IsStdcall<decltype(FirebirdApi::freeStatement)>);
static_assert(IsStdcall<decltype(FirebirdApi::serviceAttach)>);
static_assert(IsStdcall<decltype(FirebirdApi::serviceDetach)>);
static_assert(IsStdcall<decltype(FirebirdApi::serviceStart)>);
static_assert(IsStdcall<decltype(FirebirdApi::serviceQuery)>);
static_assert(IsStdcall<decltype(FirebirdApi::interpret)>);
static_assert(IsStdcall<decltype(FirebirdApi::interprete)>);
}  // namespace calling_conventions
#endif

namespace {

// Points slot at the library's entry point of this name; a missing one is
// added to `missing` unless that is null (an entry point the program can do
// without).
template <class Entry>
void Resolve(const platform::SharedLibrary& library, const char* name, Entry& slot,
             std::vector<std::string>* missing) {
  // A symbol that is not found leaves the slot null, and FirebirdStatusText relies on that to
  // choose its formatter.
  slot = reinterpret_cast<Entry>(library.Symbol(name));
  if (slot == nullptr && missing != nullptr) missing->push_back(name);
}

// The items "a" and "b" with the separator ", " give "a, b"; an empty list gives an empty text.
std::string Joined(const std::vector<std::string>& items, const char* separator) {
  std::string text;
  for (const std::string& item : items) {
    if (!text.empty()) text += separator;
    text += item;
  }
  return text;
}

// Appends one item as tag, length byte and value, so "SYSDBA" takes 8 bytes: the tag, 6 and the
// six letters. The length has a single byte, hence the limit of 255; a longer value would be cut
// short in the length and the rest read as further items.
void AppendItem(std::string& block, unsigned char item, std::string_view value) {
  if (value.size() > 255) throw DataError("A connection setting is longer than 255 bytes");
  block.push_back(static_cast<char>(item));
  block.push_back(static_cast<char>(value.size()));
  block.append(value);
}

}  // namespace

std::shared_ptr<const FirebirdClient> FirebirdClient::Load() { return Load(platform::DatabaseClientNames()); }

std::shared_ptr<const FirebirdClient> FirebirdClient::Load(const std::vector<std::string>& names) {
  // Comes before the load so that the lock folder is settled before any code of the client runs.
  platform::PrepareEngineLockFolder();
  std::string tried;
  std::unique_ptr<platform::SharedLibrary> library = platform::SharedLibrary::LoadFirst(names, tried);
  if (!library) {
    throw ClientLibraryMissing("tried " + Joined(names, ", ") + ": " + tried);
  }
  FirebirdApi api;
  // Collects the names instead of stopping at the first, so the error lists everything the library
  // lacks.
  std::vector<std::string> missing;
  Resolve(*library, "isc_attach_database", api.attachDatabase, &missing);
  Resolve(*library, "isc_create_database", api.createDatabase, &missing);
  Resolve(*library, "isc_detach_database", api.detachDatabase, &missing);
  Resolve(*library, "isc_start_transaction", api.startTransaction, &missing);
  Resolve(*library, "isc_commit_transaction", api.commitTransaction, &missing);
  Resolve(*library, "isc_rollback_transaction", api.rollbackTransaction, &missing);
  Resolve(*library, "isc_dsql_allocate_statement", api.allocateStatement, &missing);
  Resolve(*library, "isc_dsql_prepare", api.prepare, &missing);
  Resolve(*library, "isc_dsql_describe", api.describe, &missing);
  Resolve(*library, "isc_dsql_describe_bind", api.describeBind, &missing);
  Resolve(*library, "isc_dsql_execute", api.execute, &missing);
  Resolve(*library, "isc_dsql_execute_immediate", api.executeImmediate, &missing);
  Resolve(*library, "isc_dsql_fetch", api.fetch, &missing);
  Resolve(*library, "isc_dsql_free_statement", api.freeStatement, &missing);
  Resolve(*library, "isc_service_attach", api.serviceAttach, &missing);
  Resolve(*library, "isc_service_detach", api.serviceDetach, &missing);
  Resolve(*library, "isc_service_start", api.serviceStart, &missing);
  Resolve(*library, "isc_service_query", api.serviceQuery, &missing);
  // fb_interpret is Firebird's; InterBase's clients format with isc_interprete.
  Resolve(*library, "fb_interpret", api.interpret, nullptr);
  // Must follow the lookup of fb_interpret, since its result decides whether this one is required.
  // A library with neither is refused, so at least one formatter is there once Load succeeds.
  Resolve(*library, "isc_interprete", api.interprete, api.interpret == nullptr ? &missing : nullptr);
  if (!missing.empty()) {
    throw DataError("The library " + library->Name() + " is not a database client (it lacks " +
                    Joined(missing, ", ") + ")");
  }
  // The constructor is private, which std::make_shared could not reach, so the object is created
  // directly.
  return std::shared_ptr<const FirebirdClient>(new FirebirdClient(std::move(library), api));
}

FirebirdClient::FirebirdClient(std::unique_ptr<platform::SharedLibrary> library, const FirebirdApi& api)
    : library_(std::move(library)), api_(api) {}

// The library itself stays loaded until the process ends (SharedLibrary).
FirebirdClient::~FirebirdClient() = default;

const std::string& FirebirdClient::LibraryName() const { return library_->Name(); }

std::string FirebirdStatusText(const FirebirdApi& api, const ISC_STATUS* status) {
  std::string text;
  char buffer[2048];
  // Only this pointer advances through the vector. The loop's bound ends it even if a client never
  // reports that the messages are used up.
  const ISC_STATUS* next = status;
  // Each call formats one message and moves past it; none is left at the end.
  for (int messages = 0; messages < ISC_STATUS_LENGTH; ++messages) {
    ISC_LONG length;
    if (api.interpret != nullptr) {
      length = api.interpret(buffer, sizeof buffer, &next);
    } else {
      // isc_interprete wants a pointer to a non-const pointer, so it advances a copy, which is
      // then stored back; both branches thus leave next at the following message.
      ISC_STATUS* at = const_cast<ISC_STATUS*>(next);
      length = api.interprete(buffer, &at);
      next = at;
    }
    if (length <= 0) break;
    if (!text.empty()) text += " -";
    // Takes the text up to its terminating null, but no further than the reported length or the
    // end of the buffer.
    text.append(buffer, strnlen(buffer, std::min<size_t>(static_cast<size_t>(length), sizeof buffer)));
  }
  // Line breaks become spaces before the trimming below, so a message that ends in a line break
  // loses it too: "a\n" becomes "a " and then "a".
  for (char& c : text) {
    if (c == '\n') c = ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void FirebirdStatus::Check(std::string_view context) {
  if (!Failed()) return;
  std::string text = std::string(context) + ": " + Message();
  // The message is formatted from this vector, so it is cleared only after the text is built. A
  // caller that catches the error can use the status again.
  std::fill(std::begin(vector_), std::end(vector_), 0);
  throw DataError(text);
}

// Looks past the first entry, as a code may stand further along. In {gds, A, cstring, length,
// pointer, gds, B, end} the index goes 0, 2, 5 and finds B; a step of 2 over the counted string
// would take its pointer for a kind. The loop's bound keeps the read of i + 1 inside the array.
bool FirebirdStatus::Holds(ISC_STATUS code) const {
  // Each entry is a kind and its value; a counted string takes two values.
  size_t i = 0;
  while (i + 1 < ISC_STATUS_LENGTH && vector_[i] != isc_arg_end) {
    if (vector_[i] == isc_arg_gds && vector_[i + 1] == code) return true;
    i += vector_[i] == isc_arg_cstring ? 3 : 2;
  }
  return false;
}

// --- transactions ------------------------------------------------------------

FirebirdTransaction FirebirdStartTransaction(FirebirdAttachment& attachment, std::string_view parameters) {
  const FirebirdClient& client = attachment.Client();
  FirebirdStatus status(client);
  // The client expects a zero handle on entry and fills it in when the call succeeds.
  isc_tr_handle handle{};
  // One database: its handle, the length of its parameter items (an int in
  // the variable list) and the items.
  client.Api().startTransaction(status.get(), &handle, 1, attachment.get(), static_cast<int>(parameters.size()),
                                parameters.empty() ? nullptr : parameters.data());
  status.Check("Cannot start a transaction");
  // The transaction shares ownership of the client but not of the attachment, so it has to end
  // before the attachment does.
  return FirebirdTransaction(attachment.SharedClient(), handle);
}

void FirebirdCommit(FirebirdTransaction& transaction) {
  // Also guards the lines below: a default-made or moved-from handle has no client, and Client()
  // would dereference null.
  if (!transaction) throw DataError("Commit: no transaction is active");
  FirebirdStatus status(transaction.Client());
  transaction.Client().Api().commitTransaction(status.get(), transaction.get());
  // Check is not used here because it would throw before the rollback. The text is taken first,
  // then End rolls back and lets go of the handle, so the caller's transaction is empty when the
  // error arrives.
  if (status.Failed()) {
    std::string text = "Commit: " + status.Message();
    transaction.End();
    throw DataError(text);
  }
  // The commit has already ended the transaction, so the handle is dropped without the rollback
  // its destructor would make.
  transaction.Forget();
}

// --- attaching -------------------------------------------------------------

std::string FirebirdLoginBlock(const SourceLogin* login) {
  std::string block;
  block.push_back(static_cast<char>(isc_dpb_version1));
  // A given login is used as it stands, even with an empty password; the environment is read only
  // when there is no login at all.
  if (login != nullptr) {
    AppendItem(block, isc_dpb_user_name, login->user);
    AppendItem(block, isc_dpb_password, login->password);
    return block;
  }
  const char* password = std::getenv("ISC_PASSWORD");
  AppendItem(block, isc_dpb_user_name, FirebirdUserName());
  // An unset password is sent as an item of length 0, not left out, which keeps the block at two
  // items. For the user "SYSDBA" that makes 1 + 8 + 2 = 11 bytes.
  AppendItem(block, isc_dpb_password, password != nullptr ? password : "");
  return block;
}

std::string FirebirdConnectTimeoutItem(int seconds) {
  // Six bytes: the tag, the length 4 and the four-byte number, written from offset 2. It has no
  // version byte, because it is meant to follow a login block.
  std::string item(6, '\0');
  item[0] = static_cast<char>(isc_dpb_connect_timeout);
  item[1] = 4;
  WriteLong(item, 2, static_cast<uint32_t>(seconds));
  return item;
}

namespace {

// Selects both the client call and the wording of the error in Connect.
enum class AttachMode { kAttach, kCreate };

// isc_already_opened of Firebird 3's codes (InterBase's headers lack it): the
// database file is locked by another process's engine.
constexpr ISC_STATUS kOpenedByAnotherEngine = 335545107;

// A parameter block that holds the password: zeroed when it goes, however it goes.
struct WipedBlock {
  std::string bytes;
  ~WipedBlock() { WipeText(bytes); }
};

FirebirdAttachment Connect(const std::shared_ptr<const FirebirdClient>& client, const std::string& path,
                           std::string_view extraItems, AttachMode mode, const SourceLogin* login) {
  const std::string context =
      (mode == AttachMode::kAttach ? "Cannot open the database " : "Cannot create the database ") + path;
  WipedBlock block{FirebirdLoginBlock(login)};
  // Extra items go after the login block, whose first byte is the version that must open the whole
  // block.
  block.bytes.append(extraItems);
  // The client takes both lengths as a short. Sizes above 32767 are refused here and below, before
  // the casts could turn them negative.
  if (block.bytes.size() > SHRT_MAX) throw DataError(context + ": the connection settings are too long");
  FirebirdStatus status(*client);
  isc_db_handle handle{};
  {
    // The scope keeps pathText alive through the encoding and the client call that uses its
    // result.
    const platform::ClientPathText pathText;
    const std::string clientPath = pathText.Encode(path);
    // An empty result for a path that is not empty means it could not be encoded. A path that is
    // itself empty goes on to the client.
    if (clientPath.empty() && !path.empty()) {
      throw DataError(context + ": the path holds characters the database client cannot be given");
    }
    if (clientPath.size() > SHRT_MAX) throw DataError(context + ": the path is too long");
    const auto pathLength = static_cast<short>(clientPath.size());
    const auto blockLength = static_cast<short>(block.bytes.size());
    if (mode == AttachMode::kAttach) {
      client->Api().attachDatabase(status.get(), pathLength, clientPath.c_str(), &handle, blockLength,
                                   block.bytes.data());
    } else {
      client->Api().createDatabase(status.get(), pathLength, clientPath.c_str(), &handle, blockLength,
                                   block.bytes.data(), 0);
    }
  }
  // isc_login: InterBase and Firebird servers give it alike for an unknown
  // user, a wrong password and a missing one.
  if (status.Failed() && status.Holds(isc_login)) throw LoginRefused(context + ": " + status.Message());
  // Both specific failures are tested before Check, which would raise a plain DataError and clear
  // the status. Their types derive from DataError, so a caller that catches only that still gets
  // them.
  if (status.Failed() && status.Holds(kOpenedByAnotherEngine)) {
    throw DatabaseHeldElsewhere(context + ": " + status.Message());
  }
  status.Check(context);
  // Reached only after success, so a failed connect leaves no handle to detach.
  return FirebirdAttachment(client, handle);
}

}  // namespace

FirebirdAttachment FirebirdAttach(const std::shared_ptr<const FirebirdClient>& client, const std::string& path,
                                  std::string_view extraItems, const SourceLogin* login) {
  return Connect(client, path, extraItems, AttachMode::kAttach, login);
}

FirebirdAttachment FirebirdCreate(const std::shared_ptr<const FirebirdClient>& client, const std::string& path,
                                  std::string_view extraItems) {
  // With no login passed, the new database is created under the user name and password from the
  // environment.
  return Connect(client, path, extraItems, AttachMode::kCreate, nullptr);
}

}  // namespace eleve
