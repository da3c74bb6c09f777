#!/usr/bin/env bash
# Fetches qemu-i386 (user mode) from Debian's bookworm-backports into a cache
# folder of our own and prints its path. tests/wine/run32 runs 32-bit wine
# through it on machines whose kernel runs no 32-bit code.
#
# Why backports: bookworm's own qemu-user (7.2) ignores MAP_FIXED_NOREPLACE,
# and wine32 under it stops at once ("failed to map the shared user data:
# c0000018"); the backports build (10.x) runs it.
#
# Nothing of the machine's apt is written: the package lists, the download
# and the unpacked package live under the cache folder
# (ELEVE_QEMU_CACHE, default ${XDG_CACHE_HOME:-~/.cache}/eleve-transfer/qemu),
# read through an apt state of their own. The mirror is the one the machine's
# apt sources already name for bookworm (deb.debian.org when none does).
# Needs apt-get and dpkg-deb; no root.
#
# Prints the path of qemu-i386 on stdout; exits non-zero, with the reason on
# stderr, when it cannot be had.
set -euo pipefail

cache="${ELEVE_QEMU_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/eleve-transfer/qemu}"
binary="$cache/root/usr/bin/qemu-i386"
if [ -x "$binary" ] && "$binary" --version >/dev/null 2>&1; then
  echo "$binary"
  exit 0
fi

# The first mirror the machine's apt sources name for the bookworm suite,
# in either format (one-line sources.list, or deb822 .sources files).
machine_mirror() {
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    awk '$1 == "deb" {
           i = 2; if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
           if ($(i + 1) == "bookworm") { print $i; exit }
         }' "$file"
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    # One stanza a paragraph: its URIs when its Suites hold bookworm.
    awk 'BEGIN { RS = ""; FS = "\n" }
         {
           uris = ""; suites = ""; deb = 0
           for (n = 1; n <= NF; n++) {
             if ($n ~ /^Types:/ && $n ~ /(^|[ \t])deb([ \t]|$)/) deb = 1
             if ($n ~ /^URIs:/) { uris = $n; sub(/^URIs:[ \t]*/, "", uris) }
             if ($n ~ /^Suites:/) { suites = " " $n " " }
           }
           if (deb && suites ~ /[ \t]bookworm[ \t]/ && uris != "") { split(uris, u, /[ \t]+/); print u[1]; exit }
         }' "$file"
  done
}
mirror=$(machine_mirror | grep -m1 -E '^https?://' || true)
mirror=${mirror:-http://deb.debian.org/debian}
mirror=${mirror%/}

keyring=/usr/share/keyrings/debian-archive-keyring.gpg
if [ ! -f "$keyring" ]; then
  echo "fetch-qemu.sh: $keyring is missing (package debian-archive-keyring)" >&2
  exit 1
fi

mkdir -p "$cache/etc/preferences.d" "$cache/etc/apt.conf.d" "$cache/lists/partial" \
         "$cache/archives/partial" "$cache/download" "$cache/root"
: >"$cache/status"
echo "deb [signed-by=$keyring] $mirror bookworm-backports main" >"$cache/sources.list"

# Every folder apt reads or writes points into the cache; the machine's
# configuration folders are replaced by empty ones of ours.
apt_options=(
  -o "Dir::Etc::SourceList=$cache/sources.list"
  -o "Dir::Etc::SourceParts=$cache/etc/sources.list.d"
  -o "Dir::Etc::Preferences=$cache/etc/preferences"
  -o "Dir::Etc::PreferencesParts=$cache/etc/preferences.d"
  -o "Dir::State=$cache"
  -o "Dir::State::Lists=$cache/lists"
  -o "Dir::State::status=$cache/status"
  -o "Dir::Cache=$cache"
  -o "Dir::Cache::Archives=$cache/archives"
  -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache="
  -o "APT::Architecture=amd64" -o "APT::Architectures=amd64"
  -o "Acquire::Languages=none"
  -o "Debug::NoLocking=1"
  # The cache may lie in a home folder apt's download user cannot enter.
  -o "APT::Sandbox::User=$(id -un)"
)
mkdir -p "$cache/etc/sources.list.d"

if ! apt-get "${apt_options[@]}" -qq update >"$cache/update.log" 2>&1; then
  echo "fetch-qemu.sh: could not read bookworm-backports from $mirror:" >&2
  cat "$cache/update.log" >&2
  exit 1
fi
rm -f "$cache/download"/*.deb
if ! (cd "$cache/download" && apt-get "${apt_options[@]}" -qq download qemu-user/bookworm-backports) \
     >"$cache/download.log" 2>&1; then
  echo "fetch-qemu.sh: could not download qemu-user from bookworm-backports:" >&2
  cat "$cache/download.log" >&2
  exit 1
fi
rm -rf "$cache/root"
mkdir -p "$cache/root"
dpkg-deb -x "$cache/download"/qemu-user_*.deb "$cache/root"
if ! "$binary" --version >/dev/null 2>&1; then
  echo "fetch-qemu.sh: $binary does not start here" >&2
  exit 1
fi
echo "$binary"
