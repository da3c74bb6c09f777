#include "source/FirebirdRestore.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string_view>
#include <vector>

#include "common/Coding.h"
#include "common/DataError.h"
#include "platform/DatabaseEngine.h"
#include "source/FirebirdClient.h"
#include "platform/FileSystem.h"

namespace eleve {

namespace {

// A backup begins with the record that describes the backup itself (type 0),
// whose first attribute is the backup format (attribute 2, four bytes, least
// significant first). Every gbak since InterBase writes a small number there.
constexpr unsigned char kBackupRecord = 0;
constexpr unsigned char kFormatAttribute = 2;
constexpr uint32_t kLargestFormat = 64;

// Items of a service parameter block: a tag alone, a text after its length
// (one byte in the attach block, two in a start block) and a four-byte number.
void AppendTag(std::string& block, unsigned char tag) { block.push_back(static_cast<char>(tag)); }

void AppendShortText(std::string& block, unsigned char tag, std::string_view text, const std::string& context) {
  if (text.size() > 255) throw DataError(context + ": a service setting is longer than 255 bytes");
  AppendTag(block, tag);
  block.push_back(static_cast<char>(text.size()));
  block.append(text);
}

void AppendText(std::string& block, unsigned char tag, std::string_view text, const std::string& context) {
  if (text.size() > 0xFFFF) throw DataError(context + ": a service setting is too long");
  AppendTag(block, tag);
  const size_t at = block.size();
  block.append(2, '\0');
  WriteWord(block, at, static_cast<uint16_t>(text.size()));
  block.append(text);
}

void AppendNumber(std::string& block, unsigned char tag, uint32_t value) {
  AppendTag(block, tag);
  const size_t at = block.size();
  block.append(4, '\0');
  WriteLong(block, at, value);
}

void CheckLength(const std::string& block, const std::string& context) {
  if (block.size() > 0xFFFF) throw DataError(context + ": the service settings are too long");
}

}  // namespace

bool IsGbakBackup(const std::string& path) {
  std::ifstream file(platform::PathFromUtf8(path), std::ios::binary);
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
  const FirebirdApi& api = client->Api();

  std::string attach;
  AppendTag(attach, isc_spb_version);
  AppendTag(attach, isc_spb_current_version);
  // The copy belongs to the user the run then connects as; the embedded
  // engine asks for no password, so none is sent.
  AppendShortText(attach, isc_spb_user_name, FirebirdUserName(), context);
  CheckLength(attach, context);
  // A plain service name, without a host, is the embedded engine's own.
  const std::string serviceName = "service_mgr";
  isc_svc_handle service{};
  api.serviceAttach(status.get(), static_cast<unsigned short>(serviceName.size()), serviceName.c_str(), &service,
                    static_cast<unsigned short>(attach.size()), attach.data());
  status.Check(context);
  FirebirdService handle(client, service);

  // The backup is handed to the restore through the service's standard
  // input, not by name: read from a file, a backup that stops short makes the
  // restore ask a terminal for its next volume and then end as if it had
  // succeeded; read from its input, it fails with an I/O error.
  std::ifstream backup(platform::PathFromUtf8(backupPath), std::ios::binary);
  if (!backup) throw DataError(context + ": the file cannot be read");

  {
    const platform::ClientPathText pathText;
    const std::string clientPath = pathText.Encode(databasePath);
    if (clientPath.empty()) throw DataError(context + ": the copy's path cannot be given to the database client");
    std::string start;
    AppendTag(start, isc_action_svc_restore);
    AppendText(start, isc_spb_bkp_file, "stdin", context);
    AppendText(start, isc_spb_dbname, clientPath, context);
    AppendNumber(start, isc_spb_options, isc_spb_res_create);
    AppendTag(start, isc_spb_verbose);
    CheckLength(start, context);
    api.serviceStart(status.get(), handle.get(), nullptr, static_cast<unsigned short>(start.size()), start.data());
  }
  status.Check(context);

  // Each query answers what the restore wants: how many bytes of input it
  // waits for (sent with the next query, an empty piece once the backup is
  // all sent) and the lines of its report. An empty line with no input
  // wanted says it has ended; a failure comes back as a query's status.
  const char asked[] = {isc_info_svc_stdin, isc_info_svc_line};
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
    api.serviceQuery(status.get(), handle.get(), nullptr, static_cast<unsigned short>(sendLength),
                     reinterpret_cast<const char*>(send.data()), sizeof asked, asked,
                     static_cast<unsigned short>(answer.size()), reinterpret_cast<char*>(answer.data()));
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
