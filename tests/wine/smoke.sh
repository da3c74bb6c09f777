#!/usr/bin/env bash
# Builds the wine test client into <folder> and runs the smoke program under
# wine with both library names and on both a Z:\ and a C:\ folder, in the
# Arabic (Algeria) locale, whose ANSI code page is 1256.
# Usage: tests/wine/smoke.sh <folder>     (ELEVE_WINE_BITS as for build-client.sh)
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 <folder>" >&2
  exit 2
fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/build-client.sh" "$1"
export LANG=ar_DZ.UTF-8
# shellcheck source=tests/wine/wine-env.sh
source "$here/wine-env.sh" "$1"
trap eleve_wine_stop EXIT
cd "$1"
eleve_wine ./ClientSmoke.exe fbclient.dll 'Z:\tmp'
eleve_wine ./ClientSmoke.exe gds32.dll 'C:\windows\temp'
