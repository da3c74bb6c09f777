#!/bin/sh
# What the Windows suites rely on when they run beside with_local_firebird_server,
# checked with the Linux programs: the command finds the folder and the
# password it was given; a sample school in that folder is read at
# localhost:path through the client folder (the server's port from its
# firebird.conf) with SYSDBA and the password, every student written; without
# them the server refuses (message D, exit 2); and no login is inherited.
# Run inside the wrapper: with_local_firebird_server sh this-script BUILD-FOLDER
set -eu
build=$1
fail() { echo "with-local-server-test: $*" >&2; exit 1; }

[ -d "$ELEVE_TEST_SERVER_FOLDER" ] || fail "no server folder: '$ELEVE_TEST_SERVER_FOLDER'"
[ -n "$ELEVE_TEST_SERVER_PASSWORD" ] || fail "no server password"
[ -z "${ISC_PASSWORD:-}" ] || fail "ISC_PASSWORD was passed on to the command"
grep -qx "RemoteServicePort = [0-9]*" "$ELEVE_WINE_FIREBIRD/firebird.conf" || fail "no port in the client folder"
[ -f "$ELEVE_WINE_FIREBIRD/firebird.msg" ] || fail "the client folder has no messages"
case "$(readlink "$ELEVE_WINE_FIREBIRD/plugins")" in
  */"${EXPECTED_MACHINE}"/firebird/3.0/plugins) ;;
  *) fail "the client folder's plugins are not ${EXPECTED_MACHINE}'s: $(readlink "$ELEVE_WINE_FIREBIRD/plugins")" ;;
esac

work=$ELEVE_TEST_SERVER_FOLDER/school
"$build/eleve-sample" --out "$work" >/dev/null
source="localhost:$work/data.ib"

status=0
out=$(FIREBIRD=$ELEVE_WINE_FIREBIRD LC_ALL=C.UTF-8 "$build/eleve-transfer-cli" --source "$source" \
        --target "$work/ELEVE.DB" --school-code 12345 2>&1) || status=$?
[ "$status" -eq 2 ] || fail "without a login: exit $status, not 2: $out"

said=$work/said.txt
out=$(FIREBIRD=$ELEVE_WINE_FIREBIRD ISC_USER=SYSDBA ISC_PASSWORD=$ELEVE_TEST_SERVER_PASSWORD LC_ALL=C.UTF-8 \
        "$build/eleve-transfer-cli" --source "$source" --target "$work/ELEVE.DB" --school-code 12345 2>"$said") ||
  fail "with the password: $out $(cat "$said")"
[ "$out" = "written=120 classes=4" ] || fail "with the password: '$out'"
case "$out$(cat "$said")" in *"$ELEVE_TEST_SERVER_PASSWORD"*) fail "the password was printed" ;; esac
echo "with-local-server-test: localhost:path read through the server with its password ($EXPECTED_MACHINE client folder)"
