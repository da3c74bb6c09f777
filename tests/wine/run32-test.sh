#!/usr/bin/env bash
# Checks tests/wine/run32 on this machine: 32-bit wine starts through it, the
# command's exit code comes back, the qemu-i386 registration stays inside the
# command's namespace (the machine's binfmt_misc, mounted or not, holds no
# entry of ours afterwards), and a way that cannot work is refused with its
# reason. scripts/windows.sh runs it before the 32-bit suites.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
run32="$here/run32"
failures=0
fail() { echo "run32-test: $*" >&2; failures=$((failures + 1)); }

how=$("$run32" --how) || { echo "run32-test: no 32-bit code runs here" >&2; exit 1; }

version=$("$run32" /usr/lib/wine/wine --version 2>&1) || fail "32-bit wine did not start ($how): $version"
case $version in wine-*) ;; *) fail "32-bit wine answered '$version'" ;; esac

for code in 0 1 7 130; do
  status=0
  "$run32" sh -c "exit $code" || status=$?
  [ "$status" -eq "$code" ] || fail "a command ending with $code came back as $status"
done

if [ "${how%% *}" = qemu ]; then
  # Inside: the registration is there, and it is ours.
  inside=$("$run32" cat /proc/sys/fs/binfmt_misc/eleve-i386 2>&1) || fail "no eleve-i386 entry inside the namespace"
  grep -qx "interpreter ${how#qemu }" <<<"$inside" || fail "the entry inside names another interpreter: $inside"
  grep -qx "flags: F" <<<"$inside" || fail "the entry inside is not opened at registration: $inside"
  # Outside: nothing of ours, whether the machine mounts binfmt_misc or not.
  if [ -e /proc/sys/fs/binfmt_misc/eleve-i386 ]; then
    fail "the machine's own binfmt_misc holds eleve-i386"
  fi
fi

if message=$(ELEVE_RUN32=none "$run32" --how 2>&1); then
  fail "an impossible way was accepted: $message"
elif ! grep -q "32-bit programs start neither" <<<"$message"; then
  fail "an impossible way was refused without its reason: $message"
fi

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "run32-test: 32-bit programs run here ($how); the registration stays in its namespace"
