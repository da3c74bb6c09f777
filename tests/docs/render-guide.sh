#!/usr/bin/env bash
# Renders the administrator's guide with headless Chromium, as a browser with
# no network and no web font shows it, saves the picture, and checks that the
# page reads right to left: its title sits against the right edge of the text
# column, far from the left one.
#
#   render-guide.sh <index.html> <picture.png>
#
# Ends with 77 (skipped) when no Chromium is installed (scripts/install-deps.sh
# installs Debian's chromium).
set -euo pipefail

page=$(realpath "$1") picture=$2
fail() { echo "render-guide: $*" >&2; exit 1; }

browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
  echo "render-guide: no chromium installed: the guide was not rendered" >&2
  exit 77
fi

width=900 height=1600
profile=$(mktemp -d /tmp/eleve-guide-render.XXXXXX)
trap 'rm -rf "$profile"' EXIT
mkdir -p "$(dirname "$picture")"
rm -f "$picture"
# No network: a page that needed one would show it here.
"$browser" --headless --no-sandbox --disable-gpu --hide-scrollbars --no-first-run \
  --user-data-dir="$profile" --proxy-server=127.0.0.1:9 --lang=ar \
  --window-size="$width,$height" --screenshot="$picture" "file://$page" >"$profile/log" 2>&1 ||
  { cat "$profile/log" >&2; fail "chromium failed"; }
[ -s "$picture" ] || { cat "$profile/log" >&2; fail "chromium wrote no picture"; }
[ "$(identify -format '%m %wx%h' "$picture")" = "PNG ${width}x${height}" ] || fail "$picture is no ${width}x${height} PNG"

# The title's line: the first band of rows from the top that holds ink.
box=$(convert "$picture" -crop "${width}x80+0+0" +repage -fuzz 15% -trim -format '%X %w' info: | tr -d '+')
read -r x w <<<"$box"
[ "${w:-0}" -gt 50 ] || fail "no title drawn at the top of the page"
left=$x right=$((width - x - w))
echo "render-guide: title from x=$x to x=$((x + w)) of $width (left margin $left, right margin $right)"
[ "$right" -lt $((left / 2)) ] || fail "the title is not set against the right edge: the page does not read right to left"
echo "render-guide: $picture"
