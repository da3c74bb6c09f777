#!/usr/bin/env bash
# Builds the test-only Firebird client for Windows programs run under wine: a
# winelib library that exports the classic client calls as the Windows
# client does and forwards them to the Linux client libfbclient.so.2 of the
# same word size. It is a test fixture, never installed or shipped.
#
# Usage: tests/wine/build-client.sh <output-folder>
#
# Inputs:
#   <output-folder>   made if missing; receives
#                       fbclient.dll.so, gds32.dll.so   the libraries (ELF)
#                       fbclient.dll, gds32.dll         wine placeholders: wine
#                                                       loads the .dll.so only when
#                                                       one of these lies beside
#                                                       the program (or in the
#                                                       prefix's system folder)
#                       ClientSmoke.exe                 the proof program
#                       include/ibase.h                 the client header, for
#                                                       mingw builds
#   ELEVE_WINE_BITS   32 (default: i686, the shipped build's word size) or 64
#                     (x86_64: for machines that run no 32-bit code)
# Tools: winegcc and winebuild (wine64-tools), gcc -m32 (lib32gcc-12-dev),
# libwine-dev of the chosen word size, ibase.h (firebird-dev), and
# i686-w64-mingw32-g++-posix or x86_64-w64-mingw32-g++-posix;
# scripts/windows-deps.sh installs them.
#
# Wine finds the .dll.so files through WINEDLLPATH: tests/wine/wine-env.sh
# sets it to the output folder.
#
# At run time the library loads libfbclient.so.2 of its word size (Debian:
# libfbclient2:i386 or libfbclient2, with the embedded engine from
# firebird3.0-server-core of the same architecture), which finds its
# firebird.conf, plugins and messages in its built-in folder
# /usr/lib/<arch>-linux-gnu/firebird/3.0. Before loading it, the library sets
# (Linux side) FIREBIRD_LOCK=/tmp/firebird-wine-<i386|x86_64>-<uid>, or
# ELEVE_WINE_FIREBIRD_LOCK when given, and drops an inherited FIREBIRD, or
# sets it to ELEVE_WINE_FIREBIRD when given.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 <output-folder>" >&2
  exit 2
fi
source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$1"
bits="${ELEVE_WINE_BITS:-32}"
case "$bits" in
  32) mingw=i686-w64-mingw32-g++-posix ;;
  64) mingw=x86_64-w64-mingw32-g++-posix ;;
  *) echo "ELEVE_WINE_BITS must be 32 or 64, not $bits" >&2; exit 2 ;;
esac

mkdir -p "$out/include" "$out/objects-$bits"
out="$(cd "$out" && pwd)"
objects="$out/objects-$bits"

# The Windows side includes the same ibase.h as the forwarder, from a folder
# of its own so that mingw sees none of the other Linux headers.
ln -sf /usr/include/ibase.h "$out/include/ibase.h"

cflags=(-m"$bits" -O2 -Wall -Wextra -Werror=incompatible-pointer-types -Wno-deprecated-declarations
        -fvisibility=hidden)
for source in "$source_dir"/fbclient/*.c; do
  winegcc "${cflags[@]}" -c -o "$objects/$(basename "$source" .c).o" "$source"
done

# One library under both names the Windows build looks for; its export
# table (names, calling conventions, the forwarding functions) is
# fbclient/fbclient.exports, in winebuild's own format, handed to winebuild
# as it stands.
exports="$source_dir/fbclient/fbclient.exports"
for name in fbclient gds32; do
  winegcc -m"$bits" -shared -Wb,-E,"$exports" -Wb,-F,"$name.dll" -o "$out/$name.dll.so" "$objects"/*.o
  winebuild -m"$bits" --dll --fake-module -E "$exports" -F "$name.dll" -o "$out/$name.dll"
done

"$mingw" -std=c++20 -O2 -Wall -Wextra -Wno-deprecated-declarations -static -I"$out/include" \
  -o "$out/ClientSmoke.exe" "$source_dir/ClientSmoke.cpp"
