#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the demo need,
# skipping the apt round trip when all of them are already present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  libgtest-dev googletest
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils firebird3.0-server
  pxlib-dev
  libsecret-1-dev gnome-keyring dbus-daemon
  clang libclang-rt-14-dev
  nlohmann-json3-dev
  fonts-dejavu-core fonts-noto-core
  locales-all
  xvfb x11-apps imagemagick xauth
  librsvg2-bin desktop-file-utils
  chromium
)

source "$(dirname "$0")/packages.sh"
find_missing_packages "${packages[@]}"
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
install_packages "${missing[@]}"
