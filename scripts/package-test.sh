#!/usr/bin/env bash
# Makes the Debian package from a build folder (default build/) and checks it
# as a system would meet it: its file list and control fields, the desktop
# entry and the icons, no path of the build or the source inside the
# programs, and, unpacked into a temporary root, the programs run from outside
# the build folder: --version, a sample school, and a transfer of that school
# as the user nobody (no write access to /tmp/firebird assumed) that writes
# every student. Needs root for the run as nobody.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
# dpkg looks for ldconfig and start-stop-daemon on the PATH, which a bare
# environment (CI's, or sudo's) may give without the system folders.
export PATH="$PATH:/usr/local/sbin:/usr/sbin:/sbin"
build=$(realpath -m "${1:-build}")

fail() { echo "package-test: $*" >&2; exit 1; }
# The pictures the administrator's guide shows (../screenshots/NAME.png).
guide_pictures() { grep -o 'src="\.\./screenshots/[^"]*"' docs/guide/index.html | sed 's|.*/||; s|"$||' | sort -u; }

cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j"$(nproc)" --target eleve-transfer eleve-transfer-cli eleve-sample eleve-show program_icons

work=$(mktemp -d /tmp/eleve-package.XXXXXX)
cleanup() { rm -rf "$work"; }
trap cleanup EXIT
chmod 755 "$work"

echo "-- making the package"
(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/out/*.deb)
echo "$(basename "$deb")"

echo "-- control fields"
field() { dpkg-deb -f "$deb" "$1"; }
version=$(sed -n 's/^project(eleve_transfer VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ "$(field Package)" = eleve-transfer ] || fail "package name is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "version is '$(field Version)', the project's is $version"
[ -n "$(field Maintainer)" ] || fail "no maintainer"
[ -n "$(field Description)" ] || fail "no description"
depends=$(field Depends)
echo "Version: $(field Version)"
echo "Depends: $depends"
depended=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
for needed in libfbclient2 firebird3.0-server-core qt6-qpa-plugins libqt6core6 libqt6gui6 libqt6widgets6 \
              libqt6svg6 libsecret-1-0 libstdc++6 libc6; do
  grep -qxF "$needed" <<<"$depended" || fail "Depends lacks $needed"
done

echo "-- file list"
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' | grep -v '/$' | sort >"$work/files"
cat "$work/files"
{
  for program in eleve-transfer eleve-transfer-cli eleve-sample eleve-show; do echo "/usr/bin/$program"; done
  echo /usr/share/applications/eleve-transfer.desktop
  echo /usr/share/icons/hicolor/scalable/apps/eleve-transfer.svg
  for side in 16 22 24 32 48 64 128 256; do echo "/usr/share/icons/hicolor/${side}x${side}/apps/eleve-transfer.png"; done
  for doc in README.md LICENSE copyright; do echo "/usr/share/doc/eleve-transfer/$doc"; done
  echo /usr/share/doc/eleve-transfer/guide/index.html
  guide_pictures | sed 's|^|/usr/share/doc/eleve-transfer/screenshots/|'
} | sort >"$work/expected"
diff -u "$work/expected" "$work/files" || fail "the file list differs from the expected one (- expected, + packaged)"

echo "-- unpacking into a temporary root"
root=$work/root
dpkg-deb -x "$deb" "$root"
chmod 755 "$root"
if [ "$(id -u)" -eq 0 ]; then
  # Whether this machine holds every package the Depends field names.
  dpkg --dry-run -i "$deb" >"$work/dry-run.log" 2>&1 || { cat "$work/dry-run.log"; fail "the dependencies are not met"; }
  echo "dependencies met (dpkg --dry-run -i)"
fi

echo "-- desktop entry and icons"
desktop-file-validate "$root/usr/share/applications/eleve-transfer.desktop"
grep -q '^Name\[ar\]=' "$root/usr/share/applications/eleve-transfer.desktop" || fail "no Arabic name"
grep -q '^Comment\[ar\]=' "$root/usr/share/applications/eleve-transfer.desktop" || fail "no Arabic comment"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$root/usr/share/applications/eleve-transfer.desktop")
[ -x "$root/usr/bin/$exec_name" ] || fail "the entry starts $exec_name, which the package does not hold"
for png in "$root"/usr/share/icons/hicolor/*x*/apps/eleve-transfer.png; do
  side=$(basename "$(dirname "$(dirname "$png")")")
  [ "$(identify -format '%m %wx%h' "$png")" = "PNG $side" ] || fail "$png is no $side PNG"
done
rsvg-convert --width 64 --height 64 --output "$work/svg-check.png" \
  "$root/usr/share/icons/hicolor/scalable/apps/eleve-transfer.svg" || fail "the scalable icon does not render"
echo "desktop entry valid; icons are images of their sizes"

echo "-- the administrator's guide"
guide=$root/usr/share/doc/eleve-transfer/guide/index.html
cmp -s "$guide" docs/guide/index.html || fail "the installed guide is not docs/guide/index.html"
for picture in $(guide_pictures); do
  cmp -s "$(dirname "$guide")/../screenshots/$picture" "docs/screenshots/$picture" ||
    fail "the guide's picture $picture is not installed where the guide looks for it"
done
echo "guide/index.html and its $(guide_pictures | wc -l) pictures in /usr/share/doc/eleve-transfer"

echo "-- no build or source paths in the programs"
for program in "$root"/usr/bin/*; do
  if readelf -d "$program" | grep -qE 'RPATH|RUNPATH'; then fail "$program has a run path"; fi
  if strings -a "$program" | grep -F -e "$build" -e "$source_dir" -e /work/ >"$work/paths"; then
    cat "$work/paths"; fail "$program holds a path of the build or the source"
  fi
done
echo "no run path, no build or source path"

echo "-- the installed programs, run from outside the build folder"
cd "$work"
"$root/usr/bin/eleve-transfer-cli" --version
"$root/usr/bin/eleve-sample" --out "$work/school" >/dev/null
students=$("$root/usr/bin/eleve-show" "$work/school/ELEVE.DB" --count 0 | sed -n 's/.*: \([0-9]*\) records$/\1/p')
echo "sample school made: data.ib and ELEVE.DB ($students stale rows)"

if [ "$(id -u)" -ne 0 ]; then
  echo "-- not root: the run as nobody is left out"
  exit 0
fi
echo "-- a transfer as the user nobody"
chown -R nobody:nogroup "$work/school"
if setpriv --reuid=nobody --regid=nogroup --clear-groups test -w /tmp/firebird 2>/dev/null; then
  echo "note: /tmp/firebird is writable by nobody here"
else
  echo "/tmp/firebird is not writable by nobody"
fi
set +e
setpriv --reuid=nobody --regid=nogroup --clear-groups \
  env -i PATH=/usr/bin:/bin HOME=/nonexistent LC_ALL=C.UTF-8 ISC_USER=SYSDBA ISC_PASSWORD=masterkey \
  "$root/usr/bin/eleve-transfer-cli" --source "$work/school/data.ib" --target "$work/school/ELEVE.DB" \
  --school-code 12345 >"$work/run.out" 2>"$work/run.err"
status=$?
set -e
tail -n 1 "$work/run.err"
cat "$work/run.out"
[ "$status" -eq 0 ] || { cat "$work/run.err"; fail "the transfer as nobody ended with $status"; }
written=$(sed -n 's/^written=\([0-9]*\) .*/\1/p' "$work/run.out")
listed=$("$root/usr/bin/eleve-show" "$work/school/ELEVE.DB" --count 1)
echo "$listed"
[ "$written" = 120 ] || fail "the run wrote '$written' students, the sample school has 120"
grep -q ": 120 records$" <<<"$listed" || fail "ELEVE.DB does not hold the 120 students"
echo "lock folders of the embedded engine:"
ls -ld /tmp/firebird /tmp/firebird-"$(id -u nobody)" 2>/dev/null || true

echo "-- the window program as nobody (offscreen, still running after 3 s)"
set +e
setpriv --reuid=nobody --regid=nogroup --clear-groups \
  env -i PATH=/usr/bin:/bin HOME=/nonexistent QT_QPA_PLATFORM=offscreen \
  timeout 3 "$root/usr/bin/eleve-transfer" >"$work/window.log" 2>&1
status=$?
set -e
[ "$status" -eq 124 ] || { cat "$work/window.log"; fail "the window program ended with $status"; }
echo "the window program started"
echo "== package: every check passed"
