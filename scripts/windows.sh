#!/usr/bin/env bash
# Builds the Windows programs and runs the Windows test suites under wine.
#
#   build-windows/     the programs schools run: 32-bit (i686), statically
#                      linked, needing no library beyond the system's:
#                      eleve-transfer.exe (the window program),
#                      eleve-transfer-cli.exe, eleve-sample.exe, eleve-show.exe,
#                      and their installer eleve-transfer-setup.exe (NSIS)
#   build-windows64/   the same sources for 64-bit Windows, with the tests:
#                      made only where this machine cannot run 32-bit code
#                      (a kernel without 32-bit support), so that the suites
#                      still run as Windows programs under wine; its own
#                      64-bit eleve-transfer-setup.exe is what the installer
#                      test installs, since a 32-bit installer does nothing
#                      under a wine without its 32-bit part
#
# Where the kernel runs no 32-bit code but qemu-i386 can (tests/wine/run32:
# bookworm-backports' qemu-user in a binfmt_misc namespace of its own),
# build-windows/ is built with its tests too, and after the x86_64 suites
# scripts/wine32.sh runs the 32-bit programs' own: the command, the run, the
# source store, the window, the installer and the code pages. Where neither
# runs 32-bit code, the script says so loudly and tests the x86_64 build alone.
#
# The suites reach real test databases through a test-only client library
# (tests/wine): a winelib fbclient.dll/gds32.dll that forwards the classic
# client calls to the Linux client and its embedded engine. It is never
# installed or shipped.
#
# The window program's suite shows windows: without a display the script
# runs itself again inside Xvfb (xvfb-run), and the table its keyboard-driven
# run wrote is read back on Linux with pxlib when build/ holds that check.
#
# Installs what it needs first (scripts/windows-deps.sh). Later runs reuse
# the build folders. ELEVE_WINE_BITS=32|64 overrides the choice of word size
# for the tests. Exits non-zero when a build or a suite fails.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/windows-deps.sh

if [ -z "${DISPLAY:-}" ] && [ -z "${ELEVE_WINDOWS_XVFB:-}" ]; then
  ELEVE_WINDOWS_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

how32() {
  local how
  run32=
  if how=$(tests/wine/run32 --how); then
    case $how in
      native) bits=32 ;;
      *) bits=64 run32=qemu
         echo "windows: 32-bit programs run through ${how#qemu }, in a binfmt namespace of their own" ;;
    esac
  else
    bits=64
    {
      echo "windows: ################################################################"
      echo "windows: WARNING: no 32-bit code runs here, natively or through qemu-i386:"
      echo "windows: the i686 programs the schools run are built and inspected but NOT"
      echo "windows: run; only the x86_64 build of the same sources is tested."
      echo "windows: ################################################################"
    } >&2
  fi
}

# Which word size wine runs here, and how 32-bit code starts (tests/wine/run32):
# natively, every suite at 32 bits; through qemu-i386, the suites at 64 bits
# and then the 32-bit programs' own (scripts/wine32.sh); not at all, the
# suites at 64 bits alone, said loudly.
bits=${ELEVE_WINE_BITS:-}
run32=
if [ -z "$bits" ]; then
  how32
fi

configure() {  # folder arch tests
  cmake -S . -B "$1" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-windows.cmake -DELEVE_WINDOWS_ARCH="$2" \
    -DCMAKE_BUILD_TYPE=Release -DELEVE_BUILD_TESTS="$3" -DELEVE_BUILD_BENCH=OFF -DELEVE_BUILD_UI=ON >/dev/null
}

programs=(eleve-transfer eleve-transfer-cli eleve-sample eleve-show)

# One policy for the shipped programs: each carries the same manifest, which
# runs it with the user's own rights (asInvoker, so that Windows virtualises
# none of its writes), and each 32-bit program may use addresses past 2 GB
# (4 GB on 64-bit Windows).
check_manifests_and_address_space() {  # folder
  local first="" manifest headers program
  for program in "${programs[@]}"; do
    manifest=$(wrestool -x --raw --type=24 "$1/$program.exe" 2>/dev/null || true)
    if ! grep -q 'requestedExecutionLevel level="asInvoker"' <<<"$manifest"; then
      echo "windows: $program.exe carries no asInvoker manifest" >&2; return 1
    fi
    if [ -z "$first" ]; then
      first=$manifest
    elif [ "$manifest" != "$first" ]; then
      echo "windows: $program.exe carries another manifest than ${programs[0]}.exe" >&2; return 1
    fi
    # Read whole first: grep -q leaving early would end objdump with SIGPIPE.
    headers=$(i686-w64-mingw32-objdump -p "$1/$program.exe")
    if ! grep -qi 'large address aware' <<<"$headers"; then
      echo "windows: $program.exe is not large-address-aware" >&2; return 1
    fi
  done
}
if [ "$bits" = 32 ]; then
  configure build-windows i686 ON
  tests=build-windows
else
  if [ "$run32" = qemu ]; then configure build-windows i686 ON; else configure build-windows i686 OFF; fi
  configure build-windows64 x86_64 ON
  tests=build-windows64
fi
cmake --build build-windows -j"$(nproc)" --target "${programs[@]}" eleve-transfer-setup

# The programs must need nothing beyond the system's own libraries.
for program in "${programs[@]}"; do
  imports=$(i686-w64-mingw32-objdump -p "build-windows/$program.exe" | awk '/DLL Name:/ {print tolower($3)}' | sort -u)
  for dll in $imports; do
    case $dll in
      kernel32.dll|msvcrt.dll|shell32.dll|user32.dll|advapi32.dll|ws2_32.dll) ;;
      # The window program's: drawing, the common controls and dialogs, the
      # visual style, and COM (the imaging component for its pictures).
      gdi32.dll|comctl32.dll|comdlg32.dll|uxtheme.dll|msimg32.dll|ole32.dll) ;;
      # The window program's remembered password: the system's data
      # protection (CryptProtectData), part of every Windows.
      crypt32.dll) ;;
      api-ms-win-*) ;;
      *) echo "windows: $program.exe needs $dll, which Windows does not have" >&2; exit 1 ;;
    esac
  done
  # Each carries the program's icon and its version (eleve_windows_resources).
  resources=$(wrestool -l "build-windows/$program.exe" 2>&1 || true)
  for type in group_icon version; do
    if ! grep -q "\[type=$type " <<<"$resources"; then
      echo "windows: $program.exe has no $type resource" >&2; exit 1
    fi
  done
done

# What the shipped installer holds, as 7-Zip reads its archive (it cannot run
# where wine has no 32-bit part): these very programs, the guide and its
# pictures, the licence and the uninstaller, and nothing else; no client library.
contents=build-windows/installer-contents
rm -rf "$contents"
7zz x -o"$contents" build-windows/eleve-transfer-setup.exe >/dev/null
expected=$({ printf '%s.exe\n' "${programs[@]}"; printf '%s\n' guide/index.html LICENSE.txt uninstall.exe
             grep -o 'src="\.\./screenshots/[^"]*"' docs/guide/index.html | sed 's|^src="\.\./||; s|"$||'; } | sort -u)
# shellcheck disable=SC2016  # $PLUGINSDIR is NSIS's folder name, as it stands
found=$(cd "$contents" && find . -path './$PLUGINSDIR' -prune -o -type f -printf '%P\n' | sort)
if [ "$found" != "$expected" ]; then
  echo "windows: eleve-transfer-setup.exe holds other files than it should:" >&2
  diff <(echo "$expected") <(echo "$found") >&2 || true
  exit 1
fi
for program in "${programs[@]}"; do
  if ! cmp -s "$contents/$program.exe" "build-windows/$program.exe"; then
    echo "windows: eleve-transfer-setup.exe holds another $program.exe than build-windows/" >&2; exit 1
  fi
done
rm -rf "$contents"
check_manifests_and_address_space build-windows
echo "windows: build-windows holds ${programs[*]/%/.exe} and eleve-transfer-setup.exe (i686)"

cmake --build "$tests" -j"$(nproc)"
export ELEVE_WINE_BITS=$bits
tests/wine/build-client.sh "$tests/wine-client" >/dev/null
# shellcheck source=../tests/wine/wine-env.sh
source tests/wine/wine-env.sh "$tests/wine-client"
trap eleve_wine_stop EXIT
# The client library where a school's would be: the system's folder.
cp "$tests/wine-client/fbclient.dll" "$tests/wine-client/gds32.dll" "$WINEPREFIX/drive_c/windows/system32/"

# The prefix takes the Arabic user's locale once, before any test starts.
LANG=ar_DZ.UTF-8 "$ELEVE_WINE" cmd /c exit >/dev/null 2>&1 || true

# The first program that shows a window starts wine's desktop process, which
# would keep that program's output open past its end (and ctest waiting on
# it): started here first, its output going nowhere.
if [ -f "$tests/windows_window_tests.exe" ]; then
  LANG=ar_DZ.UTF-8 "$ELEVE_WINE" "$tests/windows_window_tests.exe" --gtest_list_tests >/dev/null 2>&1 || true
fi

status=0
# The window suite's keyboard-driven run keeps the table it wrote here.
kept_table="$PWD/$tests/window-run-ELEVE.DB"
rm -f "$kept_table"
export ELEVE_WINDOW_RUN_TABLE="$kept_table"
# As a school runs them: an Arabic user, whose ANSI code page is windows-1256
# (wine takes the user's locale from LANG); suites that want another locale
# say so themselves.
LANG=ar_DZ.UTF-8 ctest --test-dir "$tests" --output-on-failure -j"$(nproc)" --timeout 600 || status=1

# shellcheck source=windows-checks.sh
source scripts/windows-checks.sh
# pxlib reads the table the Windows window wrote; both systems read every
# code page alike; the window against a server that asks for a password.
windows_table_check windows "$kept_table" || status=1
windows_code_pages windows "$tests" || status=1
windows_server_login windows "$tests" || status=1

# The 32-bit programs themselves, through qemu-i386 (scripts/wine32.sh).
if [ "$run32" = qemu ]; then
  eleve_wine_stop
  tests/wine/run32-test.sh || status=1
  tests/wine/run32 scripts/wine32.sh || status=1
fi
exit $status
