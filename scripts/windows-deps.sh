#!/usr/bin/env bash
# Installs what the Windows build and its tests under wine need: the i686
# mingw-w64 toolchain, 32-bit wine with winegcc, the 32-bit Firebird client
# and embedded engine for the test-only client library, NSIS and the icon
# tools for the programs' resources and the installer, 7-Zip to look into the
# installer, rsvg-convert, which turns the window's pictures into PNG files
# when it is built, and the X tools the window tests and screenshots use.
# Skips the apt round trip when all are present.
set -euo pipefail

# winegcc and winebuild come from wine64-tools (64-bit tools that build both
# word sizes); libwine-dev of each word size has the winelib import
# libraries. The x86_64 set (mingw, libwine-dev, the amd64 Firebird client
# and engine) serves machines whose kernel runs no 32-bit code.
packages=(
  wine wine64 wine32:i386 wine64-tools libwine-dev libwine-dev:i386 fonts-wine
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix lib32gcc-12-dev
  firebird-dev libfbclient2 libfbclient2:i386 firebird3.0-server-core firebird3.0-server-core:i386
  nsis icoutils librsvg2-bin 7zip
  xvfb xdotool imagemagick
)

source "$(dirname "$0")/packages.sh"
find_missing_packages "${packages[@]}"
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
fi

# libib-util:i386 and libib-util:amd64 both ship a lintian override file with
# different contents, so the second one fails to unpack; the file is only
# lintian metadata, so dpkg is told to leave it out.
exclude=/etc/dpkg/dpkg.cfg.d/eleve-libib-util-multiarch
if [ ! -f "$exclude" ]; then
  echo "path-exclude=/usr/share/lintian/overrides/libib-util" | as_root tee "$exclude" >/dev/null
fi

install_packages "${missing[@]}"
