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
  clang libclang-rt-14-dev
  nlohmann-json3-dev
  fonts-dejavu-core fonts-noto-core
  locales-all
  xvfb x11-apps imagemagick xauth
  librsvg2-bin desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}" >&2
# dpkg needs ldconfig and start-stop-daemon, which a bare PATH may lack.
export PATH="$PATH:/usr/local/sbin:/usr/sbin:/sbin"
sudo_cmd=""
if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo_cmd apt-get update -qq
$sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
