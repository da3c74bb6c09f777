# Sourced by scripts/windows.sh and scripts/wine32.sh after their suites, with
# tests/wine/wine-env.sh already sourced: the checks that run a Windows test
# program beside a Linux one, the same at either word size.
#
#   windows_table_check NAME TABLE
#       pxlib, a reader that is not ours, reads on Linux the table the
#       window's keyboard-driven run kept (build/windows_window_table_check)
#   windows_code_pages NAME FOLDER
#       FOLDER's codepage_dump.exe reads every byte of every table code page
#       as the Linux build's codepage_dump does
#   windows_server_login NAME FOLDER
#       FOLDER's window suite against a real Firebird server that asks for a
#       password (WindowsServerLogin), beside build/with_local_firebird_server
# NAME starts each line said. Each returns non-zero when its check fails.

windows_table_check() {
  local name=$1 table=$2
  [ -x build/windows_window_table_check ] || return 0
  if [ ! -f "$table" ]; then
    echo "$name: the window suite kept no table for pxlib to read" >&2
    return 1
  fi
  build/windows_window_table_check
}

windows_code_pages() {
  local name=$1 folder=$2
  [ -x build/codepage_dump ] || return 0
  if ! cmp -s <(build/codepage_dump) <("$ELEVE_WINE" "$folder/codepage_dump.exe" | tr -d '\r'); then
    echo "$name: the code pages read differently by the Windows build of $folder and on Linux:" >&2
    diff <(build/codepage_dump) <("$ELEVE_WINE" "$folder/codepage_dump.exe" | tr -d '\r') | head -20 >&2
    return 1
  fi
  echo "$name: every table code page reads alike in the Windows build of $folder and on Linux"
}

windows_server_login() {
  local name=$1 folder=$2 output status=0
  # The wrapper is a Linux program of the Linux build: built here when the
  # tests stage has not built it yet.
  if [ ! -x build/with_local_firebird_server ]; then
    cmake -S . -B build -G Ninja >/dev/null
    cmake --build build -j"$(nproc)" --target with_local_firebird_server >/dev/null
  fi
  # ELEVE_WINE_BITS tells the wrapper which engine files the test client loads.
  output=$(LANG=ar_DZ.UTF-8 build/with_local_firebird_server "$ELEVE_WINE" "$folder/windows_window_tests.exe" \
             --gtest_filter='WindowsServerLogin.*' 2>&1) || status=$?
  printf '%s\n' "$output" | tr -d '\r'
  if [ "$status" -ne 0 ]; then
    echo "$name: the window against a server that asks for a password FAILED" >&2
    return 1
  fi
  if grep -q 'SKIPPED' <<<"$output" || ! grep -q 'PASSED' <<<"$output"; then
    echo "$name: the window's server login cases did not run beside the server" >&2
    return 1
  fi
  echo "$name: the window asked for the server's password, ran, and remembered it sealed"
}
