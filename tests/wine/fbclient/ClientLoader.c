/* Loads the Linux client libfbclient.so.2 when this library is loaded, after
   giving its embedded engine a lock folder and configuration of its own. */
#include <dlfcn.h>
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <windef.h>
#include <winbase.h>

#include "NativeCalls.h"

struct NativeClient nativeClient;

#if defined(__i386__)
#define ENGINE_ARCH "i386"
#else
#define ENGINE_ARCH "x86_64"
#endif

/* A folder only this user can change: a real folder (no link), owned by the
   user, writable by nobody else. */
static int IsPrivateFolder(const char* folder) {
  struct stat st;
  if (lstat(folder, &st) != 0) return 0;
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

/* The engine loaded here must not share lock files with an engine of the
   other word size (its shared memory layout differs), so it gets a folder of
   its own; a FIREBIRD_LOCK inherited from the Linux test run is meant for the
   native engine and is replaced. ELEVE_WINE_FIREBIRD_LOCK chooses the folder. */
static void PrepareLockFolder(void) {
  const char* chosen = getenv("ELEVE_WINE_FIREBIRD_LOCK");
  if (chosen != NULL && *chosen != '\0') {
    setenv("FIREBIRD_LOCK", chosen, 1);
    return;
  }
  char folder[64];
  snprintf(folder, sizeof folder, "/tmp/firebird-wine-%s-%u", ENGINE_ARCH, (unsigned)geteuid());
  if (mkdir(folder, 0700) != 0 && errno != EEXIST) return;
  if (!IsPrivateFolder(folder)) {
    char unique[sizeof folder + 8];
    snprintf(unique, sizeof unique, "%s-XXXXXX", folder);
    if (mkdtemp(unique) == NULL) return;
    setenv("FIREBIRD_LOCK", unique, 1);
    return;
  }
  setenv("FIREBIRD_LOCK", folder, 1);
}

/* FIREBIRD names the folder with firebird.conf, the plugins and the messages.
   One inherited from the Linux test run points at the native engine's files,
   whose plugins this client cannot load, so it is dropped and the client's
   built-in folder is used, unless ELEVE_WINE_FIREBIRD names another. */
static void PrepareConfigFolder(void) {
  const char* chosen = getenv("ELEVE_WINE_FIREBIRD");
  if (chosen != NULL && *chosen != '\0') {
    setenv("FIREBIRD", chosen, 1);
  } else {
    unsetenv("FIREBIRD");
  }
}

/* The Linux client closes every connection when the process gets SIGINT (a
   Unix handler of its own), and wine turns the console's Ctrl-C into a
   SIGINT: a Windows client never reacts so. The forwarder declines a
   shutdown that a signal asks for, so that the program's own console handler
   stops the run, as it does on Windows. */
static int DeclineSignalShutdown(const int reason, const int mask, void* arg) {
  (void)mask;
  (void)arg;
  return reason == fb_shutrsn_signal ? 1 : 0;
}

static void KeepConnectionsOnSignals(void* library) {
  typedef ISC_STATUS (*ShutdownCallback)(ISC_STATUS*, FB_SHUTDOWN_CALLBACK, const int, void*);
  ShutdownCallback add;
  *(void**)&add = dlsym(library, "fb_shutdown_callback");
  ISC_STATUS status[20] = {0};
  if (add != NULL) add(status, DeclineSignalShutdown, fb_shut_confirmation, NULL);
}

static int LoadNativeClient(void) {
  PrepareLockFolder();
  PrepareConfigFolder();
  /* RTLD_NODELETE: the client starts threads and exit handlers of its own, so
     it is never unmapped while the process runs. */
  void* library = dlopen("libfbclient.so.2", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (library == NULL) {
    fprintf(stderr, "fbclient.dll (wine test forwarder): cannot load libfbclient.so.2: %s\n", dlerror());
    return 0;
  }
  int complete = 1;
#define RESOLVE(kind, ret, name, params, args) \
  *(void**)&nativeClient.name = dlsym(library, #name); \
  if (nativeClient.name == NULL) { \
    fprintf(stderr, "fbclient.dll (wine test forwarder): libfbclient.so.2 lacks %s\n", #name); \
    complete = 0; \
  }
  NATIVE_CALLS(RESOLVE)
#undef RESOLVE
  if (complete) KeepConnectionsOnSignals(library);
  return complete;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    return LoadNativeClient() ? TRUE : FALSE;
  }
  return TRUE;
}
