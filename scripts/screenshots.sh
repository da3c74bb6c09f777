#!/usr/bin/env bash
# Shows the window program under Xvfb and writes screenshots of it: the
# program as started, then (through the screenshot driver) the main window at
# start, during a run on sample data and after it, the message dialog, and the
# transfer report of a run over a school with something to fix.
#
# Usage: scripts/screenshots.sh [BUILD_DIR] [OUT_DIR]
#   BUILD_DIR  build folder holding eleve-transfer (default: build)
#   OUT_DIR    where the pictures go (default: BUILD_DIR/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
out=${2:-$build/screenshots}
for program in eleve-transfer eleve-screenshots eleve-sample; do
  if [ ! -x "$build/$program" ]; then
    echo "screenshots: $build/$program is missing; build it first" >&2
    exit 1
  fi
done
mkdir -p "$out"
out=$(cd "$out" && pwd)
build=$(cd "$build" && pwd)

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$build/eleve-sample" --out "$data" --students 400 --classes 5 >/dev/null

export QT_QPA_PLATFORM=xcb
export LC_ALL=C.UTF-8
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -euo pipefail
  build=$1 out=$2 data=$3
  # The program itself, as a user starts it: no arguments.
  "$build/eleve-transfer" &
  program=$!
  sleep 3
  import -window root "$out/program-start-screen.png"
  kill "$program"
  wait "$program" 2>/dev/null || true
  # The driven windows.
  "$build/eleve-screenshots" --out "$out" --source "$data/data.ib" --target "$data/ELEVE.DB"
' screenshots "$build" "$out" "$data"
echo "screenshots in $out"
