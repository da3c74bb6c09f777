#include "source/FirebirdRestore.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <vector>

#include "common/Coding.h"
#include "common/DataError.h"
#include "source/FirebirdClient.h"

namespace eleve {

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

}  // namespace

bool IsGbakBackup(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  unsigned char head[7] = {};
  if (!file.read(reinterpret_cast<char*>(head), sizeof head)) return false;
  if (head[0] != kBackupRecord || head[1] != kFormatAttribute || head[2] != 4) return false;
  const uint32_t format = ReadLong(head + 3);
  return format >= 1 && format <= kLargestFormat;
}

void RestoreGbakBackup(const std::string& backupPath, const std::string& databasePath,
                       const std::function<void(const std::string&)>& onLine) {
  const std::string context = "Cannot restore the backup " + backupPath;
  auto client = FirebirdClient::Load();
  FirebirdStatus status(*client);

  Builder attach = MakeBuilder(*client, IXpbBuilder::SPB_ATTACH);
  // The copy belongs to the user the run then connects as; the embedded
  // engine asks for no password, so none is sent.
  attach->insertString(status.get(), isc_spb_user_name, FirebirdUserName().c_str());
  status.Check(context);
  FirebirdRef<IProvider> provider(client->Master()->getDispatcher());
  // A plain service name, without a host, is the embedded engine's own.
  IService* service = provider->attachServiceManager(status.get(), "service_mgr",
                                                     attach->getBufferLength(status.get()),
                                                     attach->getBuffer(status.get()));
  status.Check(context);
  FirebirdService handle(client, service);

  // The backup is handed to the restore through the service's standard
  // input, not by name: read from a file, a backup that stops short makes the
  // restore ask a terminal for its next volume and then end as if it had
  // succeeded; read from its input, it fails with an I/O error.
  std::ifstream backup(backupPath, std::ios::binary);
  if (!backup) throw DataError(context + ": the file cannot be read");

  Builder start = MakeBuilder(*client, IXpbBuilder::SPB_START);
  start->insertTag(status.get(), isc_action_svc_restore);
  start->insertString(status.get(), isc_spb_bkp_file, "stdin");
  start->insertString(status.get(), isc_spb_dbname, databasePath.c_str());
  start->insertInt(status.get(), isc_spb_options, isc_spb_res_create);
  start->insertTag(status.get(), isc_spb_verbose);
  status.Check(context);
  handle.get()->start(status.get(), start->getBufferLength(status.get()), start->getBuffer(status.get()));
  status.Check(context);

  // Each query answers what the restore wants: how many bytes of input it
  // waits for (sent with the next query, an empty piece once the backup is
  // all sent) and the lines of its report. An empty line with no input
  // wanted says it has ended; a failure comes back as a query's status.
  const unsigned char asked[] = {isc_info_svc_stdin, isc_info_svc_line};
  constexpr std::size_t kPiece = 32 * 1024;
  std::vector<unsigned char> send(kPiece + 4);
  std::vector<unsigned char> answer(16 * 1024);  // the length travels in 16 bits
  uint32_t wanted = 0;
  for (bool ended = false; !ended;) {
    unsigned sendLength = 0;
    if (wanted > 0) {
      backup.read(reinterpret_cast<char*>(send.data() + 3), static_cast<std::streamsize>(std::min<std::size_t>(wanted, kPiece)));
      const auto got = static_cast<unsigned>(backup.gcount());
      send[0] = isc_info_svc_line;
      WriteWord(send.data() + 1, static_cast<uint16_t>(got));
      send[3 + got] = isc_info_end;
      sendLength = got + 4;
    }
    handle.get()->query(status.get(), sendLength, send.data(), sizeof asked, asked,
                        static_cast<unsigned>(answer.size()), answer.data());
    status.Check(context);
    wanted = 0;
    bool emptyLine = false;
    bool waiting = false;  // the restore had nothing to say yet
    const unsigned char* const last = answer.data() + answer.size();
    for (const unsigned char* p = answer.data(); p < last && *p != isc_info_end;) {
      const unsigned char item = *p++;
      if (item == isc_info_svc_stdin) {
        wanted = ReadLong(p);
        p += 4;
      } else if (item == isc_info_svc_line) {
        const unsigned length = ReadWord(p);
        p += 2;
        if (length == 0) {
          emptyLine = true;
          continue;
        }
        const std::string line(reinterpret_cast<const char*>(p),
                               std::min<std::size_t>(length, static_cast<std::size_t>(last - p)));
        p += length;
        if (onLine) onLine(line);
      } else {
        // isc_info_data_not_ready, isc_info_svc_timeout, isc_info_truncated:
        // nothing more in this answer; ask again.
        waiting = true;
        break;
      }
    }
    ended = emptyLine && wanted == 0 && !waiting;
  }
}

}  // namespace eleve
