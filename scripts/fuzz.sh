#!/usr/bin/env bash
# Builds the fuzz targets over our Paradox readers (clang, libFuzzer, address
# and undefined-behaviour sanitizers) into build-fuzz/ and runs each for a
# bounded time. Seeds: the tables our own engine makes, and the sample tables
# of ELEVE_SAMPLES_DIR (default ../shared/paradox-samples), copied at run time.
# ELEVE_FUZZ_SECONDS: seconds per target (default 60). ELEVE_FUZZ_TARGETS:
# which of "table index validity" to run (default all). A crash, hang, leak
# or sanitizer report does not stop the fuzzer; at the end every finding is
# replayed, and the run fails on each one that is not a known open fault of
# fuzz/known-faults.txt. The inputs stay in build-fuzz/findings/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${ELEVE_FUZZ_SECONDS:-60}
targets=${ELEVE_FUZZ_TARGETS:-table index validity}
samples=${ELEVE_SAMPLES_DIR:-$PWD/../shared/paradox-samples}
build=build-fuzz

CXX=clang++ cmake -S . -B "$build" -G Ninja -DELEVE_FUZZ=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target paradox-fuzz-seeds \
  $(for t in $targets; do echo "fuzz_paradox_$t"; done)

# Seeds are made afresh on every run; the corpus each fuzzer grows stays.
seeds=$build/seeds
rm -rf "$seeds"
mkdir -p "$seeds/engine"
"$build/paradox-fuzz-seeds" "$seeds/engine" >/dev/null
copy_samples() {  # kind, then find's name patterns
  local kind=$1
  shift
  mkdir -p "$seeds/samples-$kind"
  if [ -d "$samples" ]; then
    find "$samples" -type f \( "$@" \) -exec cp {} "$seeds/samples-$kind/" \;
  fi
}
copy_samples table -iname '*.db' -o -iname '*.x[0-9a-f][0-9a-f]' -o -iname '*.xg[0-9a-f]'
copy_samples index -iname '*.px' -o -iname '*.y[0-9a-f][0-9a-f]' -o -iname '*.yg[0-9a-f]'
copy_samples validity -iname '*.val'
mkdir -p "$seeds/engine-table" "$seeds/engine-index" "$seeds/engine-validity"
mv "$seeds"/engine/table-* "$seeds/engine-table/"
mv "$seeds"/engine/index-* "$seeds/engine-index/"

known=$(grep -v '^#' fuzz/known-faults.txt | grep -v '^$' || true)
failed=0
for t in $targets; do
  case $t in
    table) max_len=32768 ;;
    index) max_len=65536 ;;
    *) max_len=16384 ;;
  esac
  corpus=$build/corpus/$t
  findings=$build/findings/$t
  log=$build/fuzz-$t.log
  rm -rf "$findings"
  mkdir -p "$corpus" "$findings"
  echo "fuzz $t: ${seconds} s, seeds $(ls "$seeds/engine-$t" | wc -l) of our engine and $(ls "$seeds/samples-$t" | wc -l) samples, corpus $(ls "$corpus" | wc -l)"
  status=0
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/fuzz_paradox_$t" -fork=1 -ignore_crashes=1 -ignore_timeouts=0 -ignore_ooms=0 \
    -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
    -dict=fuzz/paradox.dict -artifact_prefix="$findings/" \
    "$corpus" "$seeds/engine-$t" "$seeds/samples-$t" >"$log" 2>&1 || status=$?
  runs=$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#' || true)
  echo "fuzz $t: ${runs:-?} executions, corpus now $(ls "$corpus" | wc -l) inputs"
  # Past a finding the fuzzer keeps going and exits with 1 at the end; the
  # findings are judged below. A failure that left no input is one of its own.
  if [ "$status" -ne 0 ] && [ -z "$(ls "$findings")" ]; then
    failed=1
    echo "fuzz $t: FAILED: the fuzzer stopped (exit $status) without an input to show, whole log in $log"
    grep -E 'ERROR|SUMMARY|runtime error|Test unit written|deadly signal' "$log" | head -10 || true
  fi
  known_count=0
  new_count=0
  declare -A known_seen=()
  for input in "$findings"/*; do
    [ -e "$input" ] || continue
    report=$(ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      "$build/fuzz_paradox_$t" -timeout=10 -rss_limit_mb=2048 "$input" 2>&1 | tr '\n' ' ' || true)
    match=""
    while IFS= read -r pattern; do
      [ -n "$pattern" ] || continue
      if grep -qE -- "$pattern" <<<"$report"; then match=$pattern; break; fi
    done <<<"$known"
    if [ -n "$match" ]; then
      known_count=$((known_count + 1))
      known_seen[$match]=$((${known_seen[$match]:-0} + 1))
    else
      new_count=$((new_count + 1))
      failed=1
      echo "fuzz $t: FINDING $input:"
      ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        "$build/fuzz_paradox_$t" -timeout=10 "$input" 2>&1 | grep -E 'ERROR|SUMMARY|runtime error|what\(\)|^ +#[0-9]+ .* in ' | head -12 || true
    fi
  done
  for match in "${!known_seen[@]}"; do
    echo "fuzz $t: known open fault, ${known_seen[$match]} inputs: $match"
  done
  unset known_seen
  echo "fuzz $t: $new_count new findings, $known_count inputs of known open faults"
done
exit $failed
