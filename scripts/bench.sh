#!/usr/bin/env bash
# Builds the programs the floor benchmark needs and runs it: the headless
# transfer against reading alone, writing alone and writing made durable for
# 1,000, 10,000 and 100,000 students, then the window's run against the
# headless one.
#   scripts/bench.sh [BUILD_FOLDER] [bench_floors arguments...]
# The instruction counts instead of the times (valgrind's callgrind):
#   scripts/bench.sh build --callgrind --students 10000
# The sample schools are made once into BUILD_FOLDER/bench-cache (the one of
# 100,000 students takes some minutes the first time).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
shift || true
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j"$(nproc)" --target eleve-transfer-cli bench_floors bench_window
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'),"\
     "$(awk '/MemTotal/ {printf "%.0f GiB", $2/1048576}' /proc/meminfo) RAM, $(uname -sr)"
if [ "$#" -eq 0 ]; then set -- --window; fi
"$build/bench_floors" "$@"
