# Cross-building the Windows programs on Debian: mingw-w64 with POSIX
# threads, everything linked statically so that the programs need no library
# beyond the system's. Tests run under wine. ELEVE_WINDOWS_ARCH picks the
# processor: i686 (the programs schools run, beside a 32-bit client library)
# by default, or x86_64.
set(CMAKE_SYSTEM_NAME Windows)
if(NOT ELEVE_WINDOWS_ARCH)
  set(ELEVE_WINDOWS_ARCH i686)
endif()
set(CMAKE_SYSTEM_PROCESSOR ${ELEVE_WINDOWS_ARCH})
set(ELEVE_MINGW_PREFIX ${ELEVE_WINDOWS_ARCH}-w64-mingw32)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ELEVE_WINDOWS_ARCH)
set(CMAKE_C_COMPILER ${ELEVE_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ELEVE_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ELEVE_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${ELEVE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# A 32-bit program on 64-bit Windows gets 4 GB of address space instead of 2
# when it says it handles addresses past 2 GB (nothing here keeps a pointer
# in a signed integer).
if(ELEVE_WINDOWS_ARCH STREQUAL "i686")
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,--large-address-aware")
endif()
# Windows 7 and later: the wide-character and locale-name calls.
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 UNICODE _UNICODE)
# Wine's own loaders, not Debian's wrapper scripts: the test scripts set the
# prefix and the server (tests/wine/wine-env.sh).
if(ELEVE_WINDOWS_ARCH STREQUAL "x86_64")
  set(ELEVE_WINE /usr/lib/wine/wine64)
else()
  set(ELEVE_WINE /usr/lib/wine/wine)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${ELEVE_WINE})
