#include "FirebirdRestore.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "DataError.h"
#include "FirebirdClient.h"

using namespace Firebird;

namespace {

// A backup begins with the record that describes the backup itself (type 0),
// whose first attribute is the backup format (attribute 2, four bytes, least
// significant first). Every gbak since InterBase writes a small number there.
constexpr unsigned char kBackupRecord = 0;
constexpr unsigned char kFormatAttribute = 2;
constexpr uint32_t kLargestFormat = 64;

struct BuilderEnd {
  void operator()(IXpbBuilder* builder) const { builder->dispose(); }
};
using Builder = std::unique_ptr<IXpbBuilder, BuilderEnd>;

Builder MakeBuilder(const FirebirdClient& client, unsigned kind) {
  FirebirdStatus status(client);
  Builder builder(client.Util()->getXpbBuilder(status.get(), kind, nullptr, 0));
  status.Check("Cannot build the service parameters");
  return builder;
}

// The service attachment; detached on scope exit.
class ServiceHandle {
 public:
  ServiceHandle(std::shared_ptr<const FirebirdClient> client, IService* service)
      : client_(std::move(client)), service_(service) {}
  ~ServiceHandle() {
    FirebirdStatus status(*client_);
    service_->detach(status.get());
    if (status.Failed()) service_->release();
  }
  ServiceHandle(const ServiceHandle&) = delete;
  ServiceHandle& operator=(const ServiceHandle&) = delete;
  IService* get() const { return service_; }

 private:
  std::shared_ptr<const FirebirdClient> client_;
  IService* service_;
};

// The user the restored database belongs to: the one the run then connects
// as (the embedded engine asks for no password, so none is sent).
std::string RestoreUser() {
  const char* user = std::getenv("ISC_USER");
  return user != nullptr && *user != '\0' ? user : "SYSDBA";
}

}  // namespace

bool IsGbakBackup(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  unsigned char head[7] = {};
  if (!file.read(reinterpret_cast<char*>(head), sizeof head)) return false;
  if (head[0] != kBackupRecord || head[1] != kFormatAttribute || head[2] != 4) return false;
  const uint32_t format = head[3] | (head[4] << 8) | (head[5] << 16) | (static_cast<uint32_t>(head[6]) << 24);
  return format >= 1 && format <= kLargestFormat;
}

void RestoreGbakBackup(const std::string& backupPath, const std::string& databasePath,
                       const std::function<void(const std::string&)>& onLine) {
  const std::string context = "Cannot restore the backup " + backupPath;
  auto client = FirebirdClient::Load();
  FirebirdStatus status(*client);

  Builder attach = MakeBuilder(*client, IXpbBuilder::SPB_ATTACH);
  attach->insertString(status.get(), isc_spb_user_name, RestoreUser().c_str());
  status.Check(context);
  FirebirdRef<IProvider> provider(client->Master()->getDispatcher());
  // A plain service name, without a host, is the embedded engine's own.
  IService* service = provider->attachServiceManager(status.get(), "service_mgr",
                                                     attach->getBufferLength(status.get()),
                                                     attach->getBuffer(status.get()));
  status.Check(context);
  ServiceHandle handle(client, service);

  Builder start = MakeBuilder(*client, IXpbBuilder::SPB_START);
  start->insertTag(status.get(), isc_action_svc_restore);
  start->insertString(status.get(), isc_spb_bkp_file, backupPath.c_str());
  start->insertString(status.get(), isc_spb_dbname, databasePath.c_str());
  start->insertInt(status.get(), isc_spb_options, isc_spb_res_create);
  start->insertTag(status.get(), isc_spb_verbose);
  status.Check(context);
  handle.get()->start(status.get(), start->getBufferLength(status.get()), start->getBuffer(status.get()));
  status.Check(context);

  // The restore runs in the engine; its report is read a line at a time
  // until an empty line says it has ended. A failure comes back as the
  // status of the query that follows it.
  const unsigned char asked[] = {isc_info_svc_line};
  std::string lastError;
  for (;;) {
    unsigned char buffer[4096];
    handle.get()->query(status.get(), 0, nullptr, sizeof asked, asked, sizeof buffer, buffer);
    status.Check(context);
    if (buffer[0] != isc_info_svc_line) break;
    const unsigned length = buffer[1] | (buffer[2] << 8);
    if (length == 0) break;
    const std::string line(reinterpret_cast<const char*>(buffer + 3), std::min<unsigned>(length, sizeof buffer - 3));
    if (line.find("ERROR:") != std::string::npos) lastError = line;
    if (onLine) onLine(line);
  }
  if (!lastError.empty()) throw DataError(context + ": " + lastError);
}
