/* The Linux client calls the forwarder uses, each with its native signature.
   PASS calls are exported as they stand; OWN calls are exported by hand. */
#pragma once

#include <ibase.h>

/* X(kind, return type, name, parameters, arguments) */
#define NATIVE_CALLS(X) \
  X(OWN, ISC_STATUS, isc_attach_database, \
    (ISC_STATUS* status, short nameLength, const ISC_SCHAR* name, isc_db_handle* db, short dpbLength, const ISC_SCHAR* dpb), \
    (status, nameLength, name, db, dpbLength, dpb)) \
  X(OWN, ISC_STATUS, isc_create_database, \
    (ISC_STATUS* status, short nameLength, const ISC_SCHAR* name, isc_db_handle* db, short dpbLength, const ISC_SCHAR* dpb, short dbType), \
    (status, nameLength, name, db, dpbLength, dpb, dbType)) \
  X(PASS, ISC_STATUS, isc_detach_database, (ISC_STATUS* status, isc_db_handle* db), (status, db)) \
  X(PASS, ISC_STATUS, isc_drop_database, (ISC_STATUS* status, isc_db_handle* db), (status, db)) \
  X(PASS, ISC_STATUS, isc_database_info, \
    (ISC_STATUS* status, isc_db_handle* db, short itemsLength, const ISC_SCHAR* items, short bufferLength, ISC_SCHAR* buffer), \
    (status, db, itemsLength, items, bufferLength, buffer)) \
  X(PASS, ISC_STATUS, isc_start_multiple, (ISC_STATUS* status, isc_tr_handle* tr, short count, void* vector), \
    (status, tr, count, vector)) \
  X(PASS, ISC_STATUS, isc_commit_transaction, (ISC_STATUS* status, isc_tr_handle* tr), (status, tr)) \
  X(PASS, ISC_STATUS, isc_commit_retaining, (ISC_STATUS* status, isc_tr_handle* tr), (status, tr)) \
  X(PASS, ISC_STATUS, isc_rollback_transaction, (ISC_STATUS* status, isc_tr_handle* tr), (status, tr)) \
  X(PASS, ISC_STATUS, isc_rollback_retaining, (ISC_STATUS* status, isc_tr_handle* tr), (status, tr)) \
  X(PASS, ISC_STATUS, isc_transaction_info, \
    (ISC_STATUS* status, isc_tr_handle* tr, short itemsLength, const ISC_SCHAR* items, short bufferLength, ISC_SCHAR* buffer), \
    (status, tr, itemsLength, items, bufferLength, buffer)) \
  X(PASS, ISC_STATUS, isc_dsql_allocate_statement, (ISC_STATUS* status, isc_db_handle* db, isc_stmt_handle* stmt), \
    (status, db, stmt)) \
  X(PASS, ISC_STATUS, isc_dsql_alloc_statement2, (ISC_STATUS* status, isc_db_handle* db, isc_stmt_handle* stmt), \
    (status, db, stmt)) \
  X(PASS, ISC_STATUS, isc_dsql_prepare, \
    (ISC_STATUS* status, isc_tr_handle* tr, isc_stmt_handle* stmt, unsigned short length, const ISC_SCHAR* sql, unsigned short dialect, XSQLDA* out), \
    (status, tr, stmt, length, sql, dialect, out)) \
  X(PASS, ISC_STATUS, isc_dsql_describe, (ISC_STATUS* status, isc_stmt_handle* stmt, unsigned short version, XSQLDA* out), \
    (status, stmt, version, out)) \
  X(PASS, ISC_STATUS, isc_dsql_describe_bind, (ISC_STATUS* status, isc_stmt_handle* stmt, unsigned short version, XSQLDA* in), \
    (status, stmt, version, in)) \
  X(PASS, ISC_STATUS, isc_dsql_execute, \
    (ISC_STATUS* status, isc_tr_handle* tr, isc_stmt_handle* stmt, unsigned short version, const XSQLDA* in), \
    (status, tr, stmt, version, in)) \
  X(PASS, ISC_STATUS, isc_dsql_execute2, \
    (ISC_STATUS* status, isc_tr_handle* tr, isc_stmt_handle* stmt, unsigned short version, const XSQLDA* in, const XSQLDA* out), \
    (status, tr, stmt, version, in, out)) \
  X(PASS, ISC_STATUS, isc_dsql_execute_immediate, \
    (ISC_STATUS* status, isc_db_handle* db, isc_tr_handle* tr, unsigned short length, const ISC_SCHAR* sql, unsigned short dialect, const XSQLDA* in), \
    (status, db, tr, length, sql, dialect, in)) \
  X(PASS, ISC_STATUS, isc_dsql_fetch, (ISC_STATUS* status, isc_stmt_handle* stmt, unsigned short version, const XSQLDA* out), \
    (status, stmt, version, out)) \
  X(PASS, ISC_STATUS, isc_dsql_free_statement, (ISC_STATUS* status, isc_stmt_handle* stmt, unsigned short option), \
    (status, stmt, option)) \
  X(PASS, ISC_STATUS, isc_dsql_sql_info, \
    (ISC_STATUS* status, isc_stmt_handle* stmt, short itemsLength, const ISC_SCHAR* items, short bufferLength, ISC_SCHAR* buffer), \
    (status, stmt, itemsLength, items, bufferLength, buffer)) \
  X(PASS, ISC_STATUS, isc_dsql_set_cursor_name, (ISC_STATUS* status, isc_stmt_handle* stmt, const ISC_SCHAR* name, unsigned short type), \
    (status, stmt, name, type)) \
  X(PASS, ISC_STATUS, isc_open_blob2, \
    (ISC_STATUS* status, isc_db_handle* db, isc_tr_handle* tr, isc_blob_handle* blob, ISC_QUAD* id, ISC_USHORT bpbLength, const ISC_UCHAR* bpb), \
    (status, db, tr, blob, id, bpbLength, bpb)) \
  X(PASS, ISC_STATUS, isc_create_blob2, \
    (ISC_STATUS* status, isc_db_handle* db, isc_tr_handle* tr, isc_blob_handle* blob, ISC_QUAD* id, short bpbLength, const ISC_SCHAR* bpb), \
    (status, db, tr, blob, id, bpbLength, bpb)) \
  X(PASS, ISC_STATUS, isc_get_segment, \
    (ISC_STATUS* status, isc_blob_handle* blob, unsigned short* got, unsigned short bufferLength, ISC_SCHAR* buffer), \
    (status, blob, got, bufferLength, buffer)) \
  X(PASS, ISC_STATUS, isc_put_segment, (ISC_STATUS* status, isc_blob_handle* blob, unsigned short length, const ISC_SCHAR* buffer), \
    (status, blob, length, buffer)) \
  X(PASS, ISC_STATUS, isc_close_blob, (ISC_STATUS* status, isc_blob_handle* blob), (status, blob)) \
  X(PASS, ISC_STATUS, isc_cancel_blob, (ISC_STATUS* status, isc_blob_handle* blob), (status, blob)) \
  X(PASS, ISC_STATUS, isc_blob_info, \
    (ISC_STATUS* status, isc_blob_handle* blob, short itemsLength, const ISC_SCHAR* items, short bufferLength, ISC_SCHAR* buffer), \
    (status, blob, itemsLength, items, bufferLength, buffer)) \
  X(PASS, ISC_STATUS, isc_service_attach, \
    (ISC_STATUS* status, unsigned short nameLength, const ISC_SCHAR* name, isc_svc_handle* svc, unsigned short spbLength, const ISC_SCHAR* spb), \
    (status, nameLength, name, svc, spbLength, spb)) \
  X(PASS, ISC_STATUS, isc_service_detach, (ISC_STATUS* status, isc_svc_handle* svc), (status, svc)) \
  X(OWN, ISC_STATUS, isc_service_start, \
    (ISC_STATUS* status, isc_svc_handle* svc, isc_resv_handle* reserved, unsigned short spbLength, const ISC_SCHAR* spb), \
    (status, svc, reserved, spbLength, spb)) \
  X(PASS, ISC_STATUS, isc_service_query, \
    (ISC_STATUS* status, isc_svc_handle* svc, isc_resv_handle* reserved, unsigned short sendLength, const ISC_SCHAR* send, \
     unsigned short requestLength, const ISC_SCHAR* request, unsigned short bufferLength, ISC_SCHAR* buffer), \
    (status, svc, reserved, sendLength, send, requestLength, request, bufferLength, buffer)) \
  X(PASS, ISC_LONG, fb_interpret, (ISC_SCHAR* buffer, unsigned int length, const ISC_STATUS** vector), (buffer, length, vector)) \
  X(PASS, ISC_LONG, isc_interprete, (ISC_SCHAR* buffer, ISC_STATUS** vector), (buffer, vector)) \
  X(OWN, void, isc_sql_interprete, (short sqlcode, ISC_SCHAR* buffer, short length), (sqlcode, buffer, length)) \
  X(PASS, ISC_LONG, isc_sqlcode, (const ISC_STATUS* status), (status)) \
  X(PASS, ISC_LONG, isc_vax_integer, (const ISC_SCHAR* bytes, short length), (bytes, length)) \
  X(PASS, ISC_INT64, isc_portable_integer, (const ISC_UCHAR* bytes, short length), (bytes, length)) \
  X(OWN, void, isc_decode_date, (const ISC_QUAD* value, void* tm), (value, tm)) \
  X(OWN, void, isc_encode_date, (const void* tm, ISC_QUAD* value), (tm, value)) \
  X(OWN, void, isc_decode_sql_date, (const ISC_DATE* value, void* tm), (value, tm)) \
  X(OWN, void, isc_encode_sql_date, (const void* tm, ISC_DATE* value), (tm, value)) \
  X(OWN, void, isc_decode_sql_time, (const ISC_TIME* value, void* tm), (value, tm)) \
  X(OWN, void, isc_encode_sql_time, (const void* tm, ISC_TIME* value), (tm, value)) \
  X(OWN, void, isc_decode_timestamp, (const ISC_TIMESTAMP* value, void* tm), (value, tm)) \
  X(OWN, void, isc_encode_timestamp, (const void* tm, ISC_TIMESTAMP* value), (tm, value))

/* Pointers to the Linux client's calls: no calling-convention attribute, so
   they take the platform's native one (cdecl on i386, System V on x86_64). */
#define NATIVE_POINTER(kind, ret, name, params, args) ret (*name) params;
/* Holds one function pointer per NATIVE_CALLS entry, named exactly like the call, so
   nativeClient.isc_commit_transaction(status, tr) reads like a direct call. OWN entries have a
   pointer too, since the handwritten exports end in the native call. LoadNativeClient fills each
   member by looking up the entry's name as a symbol, so the name in the list must be the one
   libfbclient.so.2 exports; a single missing symbol makes DllMain return FALSE. Until that lookup
   has run the members are null. isc_start_transaction has no member, because its variable
   arguments are turned into a call of isc_start_multiple. */
struct NativeClient {
  /* NATIVE_POINTER uses only the return type, name and parameters: the isc_detach_database entry
     becomes ISC_STATUS (*isc_detach_database)(ISC_STATUS* status, isc_db_handle* db). The same
     list also drives the symbol lookup, the exports and their check against ibase.h, so a new PASS
     entry needs nothing else in these places. A new OWN entry gets a pointer, a declaration and a
     check but no body, so a fwd_ function must be written for it by hand. The parameter types must
     match the native call, because dlsym returns an untyped address and the compiler cannot
     compare the two. */
  NATIVE_CALLS(NATIVE_POINTER)
};
#undef NATIVE_POINTER

/* Filled when the library is loaded; the library refuses to load otherwise. */
extern struct NativeClient nativeClient;
