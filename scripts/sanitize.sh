#!/usr/bin/env bash
# Builds the whole program and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ and runs the test suite there.
# Any report fails the test that caused it. Leaks inside the Firebird client
# and engine and the Qt platform libraries (loaded, not built by us) are
# suppressed by scripts/sanitize-suppressions.txt; ours never are.
# ELEVE_SANITIZE_EXCLUDE: a ctest label regex left out (default "slow":
# the kill test, hundreds of runs of the command, too long instrumented).
set -euo pipefail
cd "$(dirname "$0")/.."

exclude=${ELEVE_SANITIZE_EXCLUDE-slow}
build=build-asan
# Benchmarks measure the plain build; instrumented they would only cost time.
cmake -S . -B "$build" -G Ninja -DELEVE_SANITIZE=ON -DELEVE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"

suppressions=$PWD/scripts/sanitize-suppressions.txt
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# use_tls=0: the leak checker's walk of thread-local storage at exit crashes
# now and then ("Tracer caught signal 11") in processes where the Firebird
# client ran its engine's threads; without it the check is steady.
export LSAN_OPTIONS=suppressions=$suppressions:print_suppressions=0:use_tls=0
export QT_QPA_PLATFORM=offscreen
args=(--test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 900)
if [ -n "$exclude" ]; then args+=(--label-exclude "$exclude"); fi
ctest "${args[@]}"
