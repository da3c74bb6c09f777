/* The calls that need no conversion, exported with the Windows client's
   calling convention and passed straight to the Linux client: handles,
   XSQLDA, status vectors and parameter blocks have one layout on both sides. */
#include <windef.h>

#include "NativeCalls.h"

#define EXPORT_PASS(ret, name, params, args) \
  ret WINAPI fwd_##name params { return nativeClient.name args; }
#define EXPORT_OWN(ret, name, params, args)
#define EXPORT(kind, ret, name, params, args) EXPORT_##kind(ret, name, params, args)
NATIVE_CALLS(EXPORT)

void WINAPI fwd_isc_sql_interprete(short sqlcode, ISC_SCHAR* buffer, short length) {
  nativeClient.isc_sql_interprete(sqlcode, buffer, length);
}

/* Each export has exactly the signature ibase.h gives the Windows client. */
#define DECLARE_EXPORT(kind, ret, name, params, args) ret WINAPI fwd_##name params;
NATIVE_CALLS(DECLARE_EXPORT)
ISC_STATUS __cdecl fwd_isc_start_transaction(ISC_STATUS*, isc_tr_handle*, short, ...);

#define CHECK_EXPORT(kind, ret, name, params, args) \
  static __typeof__(&name) const check_##name __attribute__((unused)) = fwd_##name;
NATIVE_CALLS(CHECK_EXPORT)
CHECK_EXPORT(OWN, ISC_STATUS, isc_start_transaction, , )
