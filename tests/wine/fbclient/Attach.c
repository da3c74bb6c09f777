/* Attaching and creating databases: the file name is handed to the engine
   under its Linux name. */
#include <stdlib.h>
#include <string.h>

#include <windef.h>

#include "FileNames.h"
#include "NativeCalls.h"

/* The engine sees a mapped Linux name when EngineFileName returns one, and the caller's own
   arguments otherwise. A nameLength of zero or less becomes 0, which EngineFileName takes to mean
   up to the NUL. */
ISC_STATUS WINAPI fwd_isc_attach_database(ISC_STATUS* status, short nameLength, const ISC_SCHAR* name,
                                          isc_db_handle* db, short dpbLength, const ISC_SCHAR* dpb) {
  char* engineName = EngineFileName(name, nameLength > 0 ? (size_t)nameLength : 0);
  if (engineName == NULL) return nativeClient.isc_attach_database(status, nameLength, name, db, dpbLength, dpb);
  /* The length becomes 0 because engineName ends with a NUL and its size differs from the
     caller's: Z:\tmp\a.fdb has 12 characters, /tmp/a.fdb has 10, so passing on 12 would read past
     the copy. */
  ISC_STATUS result = nativeClient.isc_attach_database(status, 0, engineName, db, dpbLength, dpb);
  free(engineName);
  return result;
}

ISC_STATUS WINAPI fwd_isc_create_database(ISC_STATUS* status, short nameLength, const ISC_SCHAR* name,
                                          isc_db_handle* db, short dpbLength, const ISC_SCHAR* dpb, short dbType) {
  char* engineName = EngineFileName(name, nameLength > 0 ? (size_t)nameLength : 0);
  if (engineName == NULL) {
    /* The caller's name may lack a NUL, so its own length has to travel with it. */
    return nativeClient.isc_create_database(status, nameLength, name, db, dpbLength, dpb, dbType);
  }
  ISC_STATUS result = nativeClient.isc_create_database(status, 0, engineName, db, dpbLength, dpb, dbType);
  /* The mapped name belongs to this function and must last until the engine call has returned. */
  free(engineName);
  return result;
}
