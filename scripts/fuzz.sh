#!/usr/bin/env bash
# Builds the fuzz targets over our Paradox readers (clang, libFuzzer, address
# and undefined-behaviour sanitizers) into build-fuzz/ and runs each for a
# bounded time. Seeds: the tables our own engine makes, and the sample tables
# of ELEVE_SAMPLES_DIR (default ../shared/paradox-samples), copied at run time.
# ELEVE_FUZZ_SECONDS: seconds per target (default 60). ELEVE_FUZZ_TARGETS:
# which of "table index validity" to run (default all). Fails on the first
# crash, hang, leak or sanitizer report; the input stays in
# build-fuzz/findings/<target>/.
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

failed=0
for t in $targets; do
  case $t in
    table) max_len=131072 ;;
    index) max_len=65536 ;;
    *) max_len=16384 ;;
  esac
  corpus=$build/corpus/$t
  findings=$build/findings/$t
  log=$build/fuzz-$t.log
  mkdir -p "$corpus" "$findings"
  echo "fuzz $t: ${seconds} s, seeds $(ls "$seeds/engine-$t" | wc -l) of our engine and $(ls "$seeds/samples-$t" | wc -l) samples, corpus $(ls "$corpus" | wc -l)"
  status=0
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/fuzz_paradox_$t" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
    -dict=fuzz/paradox.dict -artifact_prefix="$findings/" -print_final_stats=1 \
    "$corpus" "$seeds/engine-$t" "$seeds/samples-$t" >"$log" 2>&1 || status=$?
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || true)
  if [ -z "$runs" ]; then runs=$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#' || true); fi
  echo "fuzz $t: ${runs:-?} executions, corpus now $(ls "$corpus" | wc -l) inputs"
  if [ "$status" -ne 0 ]; then
    failed=1
    echo "fuzz $t: FAILED (exit $status); the report:"
    grep -E 'ERROR|SUMMARY|runtime error|Test unit written|deadly signal|uncaught' "$log" | head -20 || true
    echo "fuzz $t: whole log in $log, inputs in $findings/"
  else
    echo "fuzz $t: no findings"
  fi
done
exit $failed
