/* Turns a file name from the Windows program (Z:\tmp\a.fdb) into the name the
   Linux engine opens (/tmp/a.fdb); names on a server stay as they are. */
#pragma once

#include <stddef.h>

/* The engine's name for the length bytes at name (length 0: up to the NUL),
   in memory to free(); NULL when the name goes to the engine as given: a
   server name (host:path, host/port:path, [v6]:path, inet://...), a bare name
   (an alias, or a file in the engine's current folder), or a name wine cannot
   map. The bytes are read as UTF-8 when they are valid UTF-8, otherwise in
   the ANSI code page. */
char* EngineFileName(const char* name, size_t length);
