/* Maps Windows file names to the Linux engine's names through wine's drives. */
#include "FileNames.h"

#include <stdlib.h>
#include <string.h>

#include <stdarg.h>

#include <windef.h>
#include <winbase.h>
#include <winnls.h>

static int StartsWithIgnoringCase(const char* text, const char* prefix) {
  for (; *prefix != '\0'; ++text, ++prefix) {
    char c = *text;
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    if (c != *prefix) return 0;
  }
  return 1;
}

/* The forms in which the client sends a name to a server instead of opening
   it: protocol URLs, \\host\path, [IPv6]:path, and host:path or
   host/port:path where the host has two letters or more (one letter before
   the colon is a drive). */
static int IsServerName(const char* name) {
  static const char* const protocols[] = {"inet://", "inet4://", "inet6://", "wnet://", "xnet://"};
  for (size_t i = 0; i < sizeof protocols / sizeof protocols[0]; ++i) {
    if (StartsWithIgnoringCase(name, protocols[i])) return 1;
  }
  if (name[0] == '\\' && name[1] == '\\') return 1;
  if (name[0] == '[') return strstr(name, "]:") != NULL;
  const char* colon = strchr(name, ':');
  if (colon == NULL || colon - name < 2) return 0;
  if (name[0] == '/' || name[0] == '.') return 0;
  return memchr(name, '\\', (size_t)(colon - name)) == NULL;
}

static int IsBareName(const char* name) { return strpbrk(name, "\\/:") == NULL; }

/* Wide text of the caller's bytes: UTF-8 when they are valid UTF-8 (plain
   ASCII is both), otherwise the ANSI code page the Windows program runs in. */
static WCHAR* WideFromCallerBytes(const char* name) {
  UINT codePage = CP_UTF8;
  int count = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, NULL, 0);
  if (count == 0) {
    codePage = CP_ACP;
    count = MultiByteToWideChar(CP_ACP, 0, name, -1, NULL, 0);
  }
  if (count == 0) return NULL;
  WCHAR* wide = malloc(sizeof(WCHAR) * (size_t)count);
  if (wide == NULL) return NULL;
  MultiByteToWideChar(codePage, 0, name, -1, wide, count);
  return wide;
}

/* The name with its links resolved as far as it exists: wine gives C:\ names
   through the prefix's dosdevices/c: link, and the engine would read the
   colon as the end of a host name. The part that does not exist yet (a
   database to create, a missing folder) is appended as it stands. */
static char* ResolvedName(char* name) {
  const size_t length = strlen(name);
  for (size_t end = length; end > 0; --end) {
    if (end != length && name[end] != '/') continue;
    const char kept = name[end];
    name[end] = '\0';
    char* real = realpath(name, NULL);
    name[end] = kept;
    if (real == NULL) continue;
    const size_t realLength = strlen(real);
    char* joined = malloc(realLength + (length - end) + 1);
    if (joined != NULL) {
      memcpy(joined, real, realLength);
      memcpy(joined + realLength, name + end, length - end + 1);
    }
    free(real);
    if (joined == NULL) return name;
    free(name);
    return joined;
  }
  return name;
}

/* wine maps a name whose folders all exist; for a missing folder it may give
   nothing, and then the drive's own folder is looked up and the rest appended,
   so that the engine reports the missing file under its real name rather than
   reading the drive letter as a host. */
static char* UnixName(const WCHAR* wide) {
  char* mapped = wine_get_unix_file_name(wide);
  if (mapped != NULL) {
    char* copy = strdup(mapped);
    HeapFree(GetProcessHeap(), 0, mapped);
    return copy;
  }
  if (wide[0] == 0 || wide[1] != ':' || (wide[2] != '\\' && wide[2] != '/')) return NULL;
  WCHAR root[4] = {wide[0], ':', '\\', 0};
  char* drive = wine_get_unix_file_name(root);
  if (drive == NULL) return NULL;
  int restLength = WideCharToMultiByte(CP_UTF8, 0, wide + 3, -1, NULL, 0, NULL, NULL);
  size_t driveLength = strlen(drive);
  char* joined = malloc(driveLength + 1 + (size_t)restLength);
  if (joined != NULL) {
    memcpy(joined, drive, driveLength);
    size_t at = driveLength;
    if (at == 0 || joined[at - 1] != '/') joined[at++] = '/';
    WideCharToMultiByte(CP_UTF8, 0, wide + 3, -1, joined + at, restLength, NULL, NULL);
    for (char* c = joined + at; *c != '\0'; ++c) {
      if (*c == '\\') *c = '/';
    }
  }
  HeapFree(GetProcessHeap(), 0, drive);
  return joined;
}

char* EngineFileName(const char* name, size_t length) {
  if (name == NULL) return NULL;
  if (length == 0) length = strlen(name);
  char* text = malloc(length + 1);
  if (text == NULL) return NULL;
  memcpy(text, name, length);
  text[length] = '\0';
  char* result = NULL;
  if (text[0] != '\0' && !IsServerName(text) && !IsBareName(text)) {
    WCHAR* wide = WideFromCallerBytes(text);
    if (wide != NULL) {
      result = UnixName(wide);
      free(wide);
      if (result != NULL) result = ResolvedName(result);
    }
  }
  free(text);
  return result;
}
