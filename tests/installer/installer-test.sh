#!/usr/bin/env bash
# Installs the Windows setup program silently under wine, checks what it put
# in place, starts the installed window program, then uninstalls silently and
# checks that nothing is left.
#
#   installer-test.sh <bits> <setup.exe> <installed_window_check.exe> <version> <program.exe>...
#
# <bits> is the setup program's word size (32 or 64): a 32-bit installer
# does not run under a wine that runs no 32-bit code (and may still exit 0,
# having installed nothing), so the test installs the build of its own word
# size, and checks what is installed rather than the exit code alone. The programs are the file
# names the installer must put in place; when eleve-transfer.exe (the window
# program) is not among them, everything else is checked and the test ends
# with 77 (skipped), since the program whose window it opens is missing.
#
# Uses a wine prefix of its own (installer-test/ beside the setup program),
# so that the install touches no prefix other tests share; needs an X display
# for the window, and starts Xvfb when there is none.
set -euo pipefail

if [ -z "${DISPLAY:-}" ] && [ -z "${ELEVE_INSTALLER_XVFB:-}" ]; then
  ELEVE_INSTALLER_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

bits=$1 setup=$2 check=$3 version=$4
shift 4
programs=("$@")
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"

folder="$(dirname "$setup")/installer-test"
mkdir -p "$folder"
export ELEVE_WINE_BITS=$bits
# shellcheck source=../wine/wine-env.sh
source "$source_dir/tests/wine/wine-env.sh" "$folder"
trap eleve_wine_stop EXIT

fail() { echo "installer-test: $*" >&2; exit 1; }

name="نقل المعطيات"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\eleve-transfer'
# Program Files of the prefix's own word size, which is the installer's.
windows_dir='C:\Program Files\eleve-transfer'
dir="$WINEPREFIX/drive_c/Program Files/eleve-transfer"
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/$name.lnk"
guide_name="دليل الاستعمال"
guide_shortcut="$(dirname "$shortcut")/$guide_name.lnk"
# The administrator's guide and the pictures it shows, in the layout it links
# them in (../screenshots/NAME.png).
guide_pictures=$(grep -o 'src="\.\./screenshots/[^"]*"' "$source_dir/docs/guide/index.html" |
                 sed 's|^src="\.\./||; s|"$||' | sort -u)
[ -n "$guide_pictures" ] || fail "the guide shows no picture"

# The uninstall entry's values, one "name=value" a line, in UTF-8 (reg export
# writes UTF-16); empty when the key is missing.
uninstall_entry() {
  local exported="$folder/entry.reg"
  rm -f "$exported"
  "$ELEVE_WINE" reg export "$key" 'Z:'"${exported//\//\\}" /y >/dev/null 2>&1 || return 0
  iconv -f UTF-16 -t UTF-8 "$exported" | tr -d '\r' | sed -n 's/^"\([^"]*\)"=/\1=/p'
}

# A run cut short earlier may have left an install behind.
rm -rf "$dir" "$shortcut" "$guide_shortcut"
"$ELEVE_WINE" reg delete "$key" /f >/dev/null 2>&1 || true

# Silent install.
"$ELEVE_WINE" "$setup" /S || fail "the setup program exited with $?"

# The programs, the guide and its pictures, the licence and the uninstaller,
# and nothing else: no client library, which is the school's own, and no
# developers' README.
expected=$(printf '%s\n' "${programs[@]}" guide guide/index.html screenshots $guide_pictures \
             LICENSE.txt uninstall.exe | sort)
[ -d "$dir" ] || fail "nothing installed in $windows_dir"
found=$(cd "$dir" && find . -mindepth 1 -printf '%P\n' | sort)
if [ "$found" != "$expected" ]; then
  fail "$windows_dir holds other files than it should:"$'\n'"$(diff <(echo "$expected") <(echo "$found"))"
fi
cmp -s "$dir/LICENSE.txt" "$source_dir/LICENSE" || fail "the installed licence is not LICENSE"
cmp -s "$dir/guide/index.html" "$source_dir/docs/guide/index.html" || fail "the installed guide is not docs/guide/index.html"
for picture in $guide_pictures; do
  cmp -s "$dir/$picture" "$source_dir/docs/$picture" || fail "the installed $picture is not docs/$picture"
done
echo "installer-test: $windows_dir holds ${programs[*]} guide/index.html," \
     "$(wc -w <<<"$guide_pictures") pictures, LICENSE.txt uninstall.exe"

# The guide's Start-menu entry opens the installed page.
[ -f "$guide_shortcut" ] || fail "no Start-menu entry $guide_name.lnk"
link=$(strings -a "$guide_shortcut"; strings -a -el "$guide_shortcut")
grep -qxF "$windows_dir\\guide\\index.html" <<<"$link" ||
  fail "the Start-menu entry $guide_name.lnk does not open $windows_dir\\guide\\index.html"
echo "installer-test: the Start-menu entry $guide_name.lnk opens guide\\index.html"

# The installed headless command runs from its new place.
answer=$("$ELEVE_WINE" "$dir/eleve-transfer-cli.exe" --version 2>&1 | tr -d '\r')
grep -q "$version" <<<"$answer" || fail "the installed eleve-transfer-cli.exe answered --version with: $answer"

# The entry in the system's list of programs.
entry=$(uninstall_entry)
[ -n "$entry" ] || fail "no uninstall entry $key"
window=""
for program in "${programs[@]}"; do
  if [ "$program" = eleve-transfer.exe ]; then window=$program; fi
done
if [ -n "$window" ]; then icon="$windows_dir\\$window,0"; else icon="$windows_dir\\uninstall.exe,0"; fi
want=(
  "DisplayName=\"$name\""
  "DisplayVersion=\"$version\""
  "DisplayIcon=\"${icon//\\/\\\\}\""
  "InstallLocation=\"${windows_dir//\\/\\\\}\""
  "UninstallString=\"\\\"${windows_dir//\\/\\\\}\\\\uninstall.exe\\\"\""
  "QuietUninstallString=\"\\\"${windows_dir//\\/\\\\}\\\\uninstall.exe\\\" /S\""
  "NoModify=dword:00000001"
  "NoRepair=dword:00000001"
)
for line in "${want[@]}"; do
  grep -qxF -- "$line" <<<"$entry" || fail "the uninstall entry lacks $line; it holds:"$'\n'"$entry"
done
grep -q '^EstimatedSize=dword:' <<<"$entry" || fail "the uninstall entry gives no EstimatedSize"
echo "installer-test: the uninstall entry names \"$name\" $version"

# The Start-menu entry starts the window program, and that program opens its
# window.
if [ -n "$window" ]; then
  [ -f "$shortcut" ] || fail "no Start-menu entry $name.lnk"
  # The link's target path, as the link stores it in ANSI and in UTF-16.
  link=$(strings -a "$shortcut"; strings -a -el "$shortcut")
  grep -qxF "$windows_dir\\$window" <<<"$link" || fail "the Start-menu entry does not start $windows_dir\\$window"
  echo "installer-test: the Start-menu entry $name.lnk starts $window"
  "$ELEVE_WINE" "$check" "$windows_dir\\$window" || fail "the installed $window did not open its window"
fi

# Silent uninstall. The uninstaller copies itself to the temporary folder and
# returns at once; the copy removes the folder, so the test waits for that.
"$ELEVE_WINE" "$dir/uninstall.exe" /S || fail "the uninstaller exited with $?"
for _ in $(seq 1 240); do
  [ -e "$dir" ] || break
  sleep 0.25
done
[ ! -e "$dir" ] || fail "$windows_dir is still there after the uninstall: $(find "$dir" -mindepth 1 -printf '%P ')"
[ ! -e "$shortcut" ] || fail "the Start-menu entry is still there after the uninstall"
[ ! -e "$guide_shortcut" ] || fail "the guide's Start-menu entry is still there after the uninstall"
[ -z "$(uninstall_entry)" ] || fail "the uninstall entry is still there after the uninstall"
echo "installer-test: uninstalled: no folder, no Start-menu entries, no uninstall entry"

if [ -z "$window" ]; then
  echo "installer-test: no window program in this build: its Start-menu entry and window were not checked" >&2
  exit 77
fi
