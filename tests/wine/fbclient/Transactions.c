/* isc_start_transaction: the one cdecl call with a variable argument list,
   turned into the vector isc_start_multiple takes. */
#include <stdarg.h>
#include <stdlib.h>

#include <windef.h>

#include "NativeCalls.h"

/* Same layout on both sides: a handle pointer, a 32-bit length, a pointer. */
struct TransactionPart {
  isc_db_handle* db;
  ISC_LONG tpbLength;
  const ISC_SCHAR* tpb;
};

ISC_STATUS __cdecl fwd_isc_start_transaction(ISC_STATUS* status, isc_tr_handle* tr, short count, ...) {
  if (count <= 0) return nativeClient.isc_start_multiple(status, tr, count, NULL);
  struct TransactionPart* parts = calloc((size_t)count, sizeof *parts);
  if (parts == NULL) return nativeClient.isc_start_multiple(status, tr, 0, NULL);
  /* The caller pushed (db handle pointer, long length, tpb pointer) per
     database; Windows' long is 32 bits on both word sizes. */
  __ms_va_list arguments;
  __ms_va_start(arguments, count);
  for (short i = 0; i < count; ++i) {
    parts[i].db = va_arg(arguments, isc_db_handle*);
    parts[i].tpbLength = va_arg(arguments, int);
    parts[i].tpb = va_arg(arguments, const ISC_SCHAR*);
  }
  __ms_va_end(arguments);
  ISC_STATUS result = nativeClient.isc_start_multiple(status, tr, count, parts);
  free(parts);
  return result;
}
