#!/usr/bin/env bash
# Sets everything up on a fresh Debian machine and runs the whole test suite,
# then the same suite built with the address and undefined-behaviour
# sanitizers (build-asan/), then a bounded run of the fuzzers over the Paradox
# readers (build-fuzz/). Each stage ends with a PASSED or FAILED line; the
# script fails when any stage failed. Later runs reuse the build folders.
# ELEVE_TEST_STAGES: the stages to run (default "tests sanitize fuzz").
set -euo pipefail
cd "$(dirname "$0")/.."

stages=${ELEVE_TEST_STAGES:-tests sanitize fuzz}
./scripts/install-deps.sh

run_tests() {
  cmake -S . -B build -G Ninja >/dev/null &&
    cmake --build build -j"$(nproc)" &&
    QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 600
}

summary=()
failed=0
for stage in $stages; do
  case $stage in
    tests) command=run_tests ;;
    sanitize) command=./scripts/sanitize.sh ;;
    fuzz) command=./scripts/fuzz.sh ;;
    *) echo "unknown stage '$stage' (tests, sanitize, fuzz)" >&2; exit 64 ;;
  esac
  echo "== $stage"
  start=$SECONDS
  if $command; then outcome=PASSED; else outcome=FAILED; failed=1; fi
  summary+=("== $stage: $outcome ($((SECONDS - start)) s)")
  echo "${summary[-1]}"
done

echo
printf '%s\n' "${summary[@]}"
if [ "$failed" -ne 0 ]; then echo "== FAILED"; else echo "== PASSED"; fi
exit "$failed"
