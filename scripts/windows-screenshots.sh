#!/usr/bin/env bash
# Pictures the Windows window under wine, inside Xvfb, in a wine desktop of
# its own (which draws the title bars): at start, the message dialog with
# message A, during a run, after it, the transfer report and the login
# dialog. The driver
# (eleve-window-screenshots.exe) asks for each picture by writing
# <name>.request with the window's rectangle; this script takes the picture
# of the screen, cuts the window out of it and removes the request.
#
# Usage: scripts/windows-screenshots.sh [BUILD_DIR] [OUT_DIR]
#   BUILD_DIR  the x86_64 Windows build holding the driver and wine-client/
#              (default: build-windows64, as scripts/windows.sh makes it)
#   OUT_DIR    where the pictures go (default: docs/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-windows64}
out=${2:-docs/screenshots}
if [ ! -f "$build/eleve-window-screenshots.exe" ]; then
  echo "windows-screenshots: $build/eleve-window-screenshots.exe is missing; build it first" >&2
  exit 1
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)

if [ -z "${ELEVE_SCREENSHOTS_XVFB:-}" ]; then
  ELEVE_SCREENSHOTS_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build" "$out"
fi

export ELEVE_WINE_BITS=${ELEVE_WINE_BITS:-64}
tests/wine/build-client.sh "$build/wine-client" >/dev/null
# shellcheck source=../tests/wine/wine-env.sh
source tests/wine/wine-env.sh "$build/wine-client"
trap eleve_wine_stop EXIT
cp "$build/wine-client/fbclient.dll" "$build/wine-client/gds32.dll" "$WINEPREFIX/drive_c/windows/system32/"

requests=$(mktemp -d)
trap 'eleve_wine_stop; rm -rf "$requests"' EXIT
# The desktop fills the screen, its corner at the screen's.
LANG=ar_DZ.UTF-8 "$ELEVE_WINE" explorer /desktop=eleve,1024x768 \
  "$build/eleve-window-screenshots.exe" "$requests" &
driver=$!

taken=0
while kill -0 "$driver" 2>/dev/null; do
  for request in "$requests"/*.request; do
    [ -f "$request" ] || continue
    name=$(basename "$request" .request)
    read -r left top width height <"$request"
    sleep 1  # the last repaint reaches the screen
    import -window root -crop "${width}x${height}+${left}+${top}" +repage "$out/$name.png"
    rm -f "$request"
    taken=$((taken + 1))
    echo "windows-screenshots: $out/$name.png"
  done
  sleep 0.2
done
wait "$driver" || { echo "windows-screenshots: the driver failed" >&2; exit 1; }
if [ "$taken" -ne 6 ]; then
  echo "windows-screenshots: $taken pictures taken, not 6" >&2
  exit 1
fi
