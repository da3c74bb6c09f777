/* The date helpers: Windows programs pass msvcrt's struct tm (nine ints, 36
   bytes), glibc's has two more fields (gmtoff, zone) after the same nine. */
#include <windef.h>

#include "NativeCalls.h"

struct WindowsTm {
  int sec, min, hour, mday, mon, year, wday, yday, isdst;
};

/* With the padding before gmtoff this takes 56 bytes on x86_64 and 44 on i386, so a client that
   fills it whole would write past a caller's 36-byte structure. */
struct LinuxTm {
  int sec, min, hour, mday, mon, year, wday, yday, isdst;
  long gmtoff;
  const char* zone;
};

_Static_assert(sizeof(struct WindowsTm) == 36, "msvcrt struct tm is nine ints");

/* Copies the nine shared fields; gmtoff and zone have no Windows source and are set to zero. */
static struct LinuxTm ToLinux(const struct WindowsTm* from) {
  struct LinuxTm to = {from->sec, from->min, from->hour, from->mday, from->mon,
                       from->year, from->wday, from->yday, from->isdst, 0, 0};
  return to;
}

/* Goes field by field so that exactly the caller's 36 bytes are written and the two extra glibc
   fields are dropped. */
static void ToWindows(const struct LinuxTm* from, struct WindowsTm* to) {
  to->sec = from->sec;
  to->min = from->min;
  to->hour = from->hour;
  to->mday = from->mday;
  to->mon = from->mon;
  to->year = from->year;
  to->wday = from->wday;
  to->yday = from->yday;
  to->isdst = from->isdst;
}

/* The client writes into a local structure, zeroed first so that a field it leaves alone reaches
   the caller as 0. */
#define DECODER(name, type) \
  void WINAPI fwd_##name(const type* value, void* tm) { \
    struct LinuxTm decoded = {0}; \
    nativeClient.name(value, &decoded); \
    ToWindows(&decoded, tm); \
  }

/* The client gets a converted copy, so the caller's structure is not changed. The argument order
   is the reverse of the decoders'. */
#define ENCODER(name, type) \
  void WINAPI fwd_##name(const void* tm, type* value) { \
    struct LinuxTm linuxTm = ToLinux(tm); \
    nativeClient.name(&linuxTm, value); \
  }

DECODER(isc_decode_date, ISC_QUAD)
DECODER(isc_decode_sql_date, ISC_DATE)
DECODER(isc_decode_sql_time, ISC_TIME)
DECODER(isc_decode_timestamp, ISC_TIMESTAMP)
ENCODER(isc_encode_date, ISC_QUAD)
ENCODER(isc_encode_sql_date, ISC_DATE)
ENCODER(isc_encode_sql_time, ISC_TIME)
ENCODER(isc_encode_timestamp, ISC_TIMESTAMP)
