#!/usr/bin/env bash
# Runs the 32-bit (i686) programs of build-windows/, the very ones the schools
# run, and their suites under 32-bit wine. scripts/windows.sh runs it through
# tests/wine/run32 where the kernel runs no 32-bit code (qemu-i386 in a
# private binfmt namespace), after the x86_64 suites; where the kernel runs
# 32-bit code, windows.sh runs every suite at 32 bits itself.
#
#   tests/wine/run32 scripts/wine32.sh
#
# What runs at 32 bits, chosen by what only the i686 build can get wrong
# (calling conventions, unwinding through a window procedure, structure
# layouts, x87 arithmetic, a 32-bit installer) and by its cost under qemu:
#   - the command's Windows cases (cli_run_tests)
#   - the run end to end, plain and keyed (transfer_run_tests)
#   - the source store on real databases, through the 32-bit test client
#     (source_tests; tests/wine built for i386)
#   - the window program's suite under Xvfb: its keyboard-driven run, whose
#     table pxlib reads back on Linux, and its message dialog
#     (windows_window_tests)
#   - the shipped eleve-transfer-setup.exe: /S, the installed programs
#     started, the uninstaller (installer)
#   - the code pages, compared byte for byte with the Linux build's
#   - the window against a real Firebird server that asks for a password:
#     the login dialog, the run, the password remembered with 32-bit wine's
#     data protection and the program's next start (WindowsServerLogin)
# The unit suites run at 64 bits only (windows.sh): ELEVE_WINE32_TESTS, a
# ctest regular expression, replaces the choice above.
#
# Expects build-windows/ built with its tests, and build/ (the Linux build)
# for the pxlib and code-page comparisons. Exits non-zero when a suite fails.
set -euo pipefail
cd "$(dirname "$0")/.."

tests=build-windows
export ELEVE_WINE_BITS=32
start=$SECONDS

# Only the test programs of the suites below (and the programs they start).
cmake --build "$tests" -j"$(nproc)" --target eleve-transfer eleve-transfer-cli eleve-sample eleve-show \
  eleve-transfer-setup cli_run_tests transfer_run_tests source_tests windows_window_tests codepage_dump \
  installed_window_check
echo "wine32: build-windows built with its 32-bit test programs in $((SECONDS - start)) s"

tests/wine/build-client.sh "$tests/wine-client" >/dev/null
# shellcheck source=../tests/wine/wine-env.sh
source tests/wine/wine-env.sh "$tests/wine-client"
trap eleve_wine_stop EXIT
echo "wine32: 32-bit wine ready in $((SECONDS - start)) s ($(/usr/lib/wine/wine --version))"
# The client library where a school's would be: the system's folder.
cp "$tests/wine-client/fbclient.dll" "$tests/wine-client/gds32.dll" "$WINEPREFIX/drive_c/windows/system32/"

# The prefix takes the Arabic user's locale once, before any test starts.
LANG=ar_DZ.UTF-8 "$ELEVE_WINE" cmd /c exit >/dev/null 2>&1 || true

# The first program that shows a window starts wine's desktop process, which
# would keep that program's output open past its end (and ctest waiting on
# it): started here first, its output going nowhere.
LANG=ar_DZ.UTF-8 "$ELEVE_WINE" "$tests/windows_window_tests.exe" --gtest_list_tests >/dev/null 2>&1 || true

# The suites' own names (ctest names a case Suite.Case).
suites=(WindowsCommand WindowsConsole TransferRun RecordColumns
        SourceLink SourceLinkTest SourceReadTest SourceColumnRead SourceConnection SourceSessionTest
        SampleSource SampleProgram WindowsWindowTest WindowTextsTest ProgramStartTest)
selection="^($(IFS='|'; echo "${suites[*]}"))\\.|^installer\$"
selection=${ELEVE_WINE32_TESTS:-$selection}

status=0
kept_table="$PWD/$tests/window-run-ELEVE.DB"
rm -f "$kept_table"
export ELEVE_WINDOW_RUN_TABLE="$kept_table"
# Left to the x86_64 run: a Ctrl-C sent to a console under qemu-i386 stops
# both wine processes at an illegal instruction inside wine itself (the
# remote thread that delivers the event), before any code of ours runs.
excluded='^WindowsCommand\.CtrlCStops'
LANG=ar_DZ.UTF-8 ctest --test-dir "$tests" --output-on-failure -j"$(nproc)" --timeout 900 -R "$selection" \
  -E "$excluded" || status=1

# shellcheck source=windows-checks.sh
source scripts/windows-checks.sh
# pxlib reads the table the 32-bit window wrote; both systems read every code
# page alike; the 32-bit window against a server that asks for a password,
# its remembered password sealed by 32-bit wine's data protection.
windows_table_check wine32 "$kept_table" || status=1
windows_code_pages wine32 "$tests" || status=1
windows_server_login wine32 "$tests" || status=1
echo "wine32: the 32-bit suites took $((SECONDS - start)) s"
exit $status
