#!/usr/bin/env bash
# Sets everything up on a fresh Debian machine and runs the whole test suite,
# then makes and checks the Debian package from that build, then the same
# suite built with the address and undefined-behaviour sanitizers
# (build-asan/), then a bounded run of the fuzzers over the Paradox readers
# (build-fuzz/), then the Windows programs cross-built and the Windows suites
# run under wine (build-windows/, build-windows64/, scripts/windows.sh). Each
# stage ends with a PASSED or FAILED line; the closing
# lines also say how many tests were skipped and why. The script fails when
# any stage failed. Later runs reuse the build folders.
# ELEVE_TEST_STAGES: the stages to run (default "tests package sanitize fuzz windows").
# ELEVE_SAMPLES_DIR: the folder of the real Paradox sample tables (default
# ../shared/paradox-samples); the tests that read them are skipped without it.
set -euo pipefail
cd "$(dirname "$0")/.."

stages=${ELEVE_TEST_STAGES:-tests package sanitize fuzz windows}
./scripts/install-deps.sh

# The skipped tests of the last ctest run, counted by the reason each gave
# (the line after gtest's "Skipped"), as lines for the closing summary.
skipped_summary() {
  local results=$1
  [ -f "$results" ] || return 0
  awk '
    /<testcase / { skipped = ($0 ~ /status="notrun"/); next }
    skipped && /: Skipped$/ { getline reason; gsub(/&quot;/, "\"", reason); gsub(/&apos;/, "\047", reason);
                              gsub(/&lt;/, "<", reason); gsub(/&gt;/, ">", reason); gsub(/&amp;/, "\\&", reason);
                              count[reason]++; skipped = 0 }
    END { for (r in count) printf "   %d skipped: %s\n", count[r], r }
  ' "$results" | sort -rn -k1
}

run_tests() {
  rm -f build/ctest-results.xml
  cmake -S . -B build -G Ninja >/dev/null &&
    cmake --build build -j"$(nproc)" &&
    QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 600 -LE crash-sweep \
      --output-junit ctest-results.xml
}

summary=()
failed=0
for stage in $stages; do
  case $stage in
    tests) command=run_tests ;;
    package) command=./scripts/package-test.sh ;;
    sanitize) command=./scripts/sanitize.sh ;;
    fuzz) command=./scripts/fuzz.sh ;;
    windows) command=./scripts/windows.sh ;;
    *) echo "unknown stage '$stage' (tests, package, sanitize, fuzz, windows)" >&2; exit 64 ;;
  esac
  echo "== $stage"
  start=$SECONDS
  if $command; then outcome=PASSED; else outcome=FAILED; failed=1; fi
  summary+=("== $stage: $outcome ($((SECONDS - start)) s)")
  echo "${summary[-1]}"
  if [ "$stage" = tests ]; then
    while IFS= read -r line; do summary+=("$line"); echo "$line"; done < <(skipped_summary build/ctest-results.xml)
  fi
done

echo
printf '%s\n' "${summary[@]}"
if [ "$failed" -ne 0 ]; then echo "== FAILED"; else echo "== PASSED"; fi
exit "$failed"
