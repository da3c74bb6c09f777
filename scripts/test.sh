#!/usr/bin/env bash
# Sets everything up on a fresh Debian machine and runs the whole test suite.
# The second time it reuses the build folder and is quick.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j"$(nproc)"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 600
