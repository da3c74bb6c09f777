/* isc_service_start: the database and backup file names of a backup or a
   restore are handed to the engine under their Linux names. */
#include <stdlib.h>
#include <string.h>

#include <windef.h>

#include "FileNames.h"
#include "NativeCalls.h"

enum ItemShape { ItemUnknown, ItemFlag, ItemByte, ItemInt, ItemString, ItemWide };

/* How long each item of a backup or restore request is, by its tag. */
static enum ItemShape BackupItemShape(unsigned char tag) {
  switch (tag) {
    case isc_spb_auth_block:
    case isc_spb_trusted_auth:
    case isc_spb_auth_plugin_name:
    case isc_spb_auth_plugin_list:
      return ItemWide;
    case isc_spb_dbname:
    case isc_spb_bkp_file:
    case isc_spb_bkp_skip_data:
    case isc_spb_bkp_stat:
    case isc_spb_res_fix_fss_data:
    case isc_spb_res_fix_fss_metadata:
      return ItemString;
    case isc_spb_bkp_factor:
    case isc_spb_bkp_length:
    case isc_spb_res_buffers:
    case isc_spb_res_page_size:
    case isc_spb_res_length:
    case isc_spb_options:
    case isc_spb_verbint:
      return ItemInt;
    case isc_spb_res_access_mode:
      return ItemByte;
    case isc_spb_verbose:
      return ItemFlag;
    default:
      return ItemUnknown;
  }
}

static int IsStandardStream(const char* name, size_t length) {
  return (length == 5 && strncmp(name, "stdin", 5) == 0) || (length == 6 && strncmp(name, "stdout", 6) == 0);
}

/* Appends count bytes to the growing request; 0 when memory ran out. */
static int Append(unsigned char** out, size_t* used, size_t* room, const void* bytes, size_t count) {
  if (*used + count > *room) {
    size_t wanted = (*used + count) * 2;
    unsigned char* grown = realloc(*out, wanted);
    if (grown == NULL) return 0;
    *out = grown;
    *room = wanted;
  }
  memcpy(*out + *used, bytes, count);
  *used += count;
  return 1;
}

/* The request with its file names mapped, in memory to free(); NULL when it
   goes to the engine as given (another action, nothing to map, or an item
   this reader does not know, after which it cannot find the next one). */
static unsigned char* MappedRequest(const unsigned char* spb, size_t length, size_t* mappedLength) {
  if (length == 0 || (spb[0] != isc_action_svc_backup && spb[0] != isc_action_svc_restore)) return NULL;
  size_t room = length + 256, used = 0;
  unsigned char* out = malloc(room);
  if (out == NULL || !Append(&out, &used, &room, spb, 1)) goto unchanged;
  int mapped = 0;
  for (size_t at = 1; at < length;) {
    const unsigned char tag = spb[at];
    const enum ItemShape shape = BackupItemShape(tag);
    size_t size;
    switch (shape) {
      case ItemFlag: size = 1; break;
      case ItemByte: size = 2; break;
      case ItemInt: size = 5; break;
      case ItemString:
        if (at + 3 > length) goto unchanged;
        size = 3 + (size_t)(spb[at + 1] | (spb[at + 2] << 8));
        break;
      case ItemWide:
        if (at + 5 > length) goto unchanged;
        size = 5 + ((size_t)spb[at + 1] | ((size_t)spb[at + 2] << 8) | ((size_t)spb[at + 3] << 16) |
                    ((size_t)spb[at + 4] << 24));
        break;
      default:
        goto unchanged;
    }
    if (at + size > length) goto unchanged;
    char* engineName = NULL;
    if (shape == ItemString && (tag == isc_spb_dbname || tag == isc_spb_bkp_file)) {
      const char* value = (const char*)spb + at + 3;
      const size_t valueLength = size - 3;
      if (valueLength > 0 && !IsStandardStream(value, valueLength)) engineName = EngineFileName(value, valueLength);
    }
    if (engineName != NULL) {
      const size_t nameLength = strlen(engineName);
      const unsigned char head[3] = {tag, (unsigned char)(nameLength & 0xff), (unsigned char)(nameLength >> 8)};
      const int appended =
          nameLength <= 0xffff && Append(&out, &used, &room, head, 3) && Append(&out, &used, &room, engineName, nameLength);
      free(engineName);
      if (!appended) goto unchanged;
      mapped = 1;
    } else if (!Append(&out, &used, &room, spb + at, size)) {
      goto unchanged;
    }
    at += size;
  }
  if (!mapped || used > 0xffff) goto unchanged;
  *mappedLength = used;
  return out;
unchanged:
  free(out);
  return NULL;
}

ISC_STATUS WINAPI fwd_isc_service_start(ISC_STATUS* status, isc_svc_handle* svc, isc_resv_handle* reserved,
                                        unsigned short spbLength, const ISC_SCHAR* spb) {
  size_t mappedLength = 0;
  unsigned char* mapped = spb != NULL ? MappedRequest((const unsigned char*)spb, spbLength, &mappedLength) : NULL;
  if (mapped == NULL) return nativeClient.isc_service_start(status, svc, reserved, spbLength, spb);
  ISC_STATUS result =
      nativeClient.isc_service_start(status, svc, reserved, (unsigned short)mappedLength, (const ISC_SCHAR*)mapped);
  free(mapped);
  return result;
}
