# Sourced by the install scripts: which of a list of Debian packages are
# missing, and the commands that install them as root (directly, or through
# sudo), with the system folders dpkg needs on the PATH.

# Sets the array `missing` to the packages of "$@" that are not installed.
find_missing_packages() {
  missing=()
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
}

# Runs a command as root.
as_root() {
  # dpkg needs ldconfig and start-stop-daemon, which a bare PATH may lack.
  if [ "$(id -u)" -ne 0 ]; then
    sudo env "PATH=$PATH:/usr/local/sbin:/usr/sbin:/sbin" DEBIAN_FRONTEND=noninteractive "$@"
  else
    env "PATH=$PATH:/usr/local/sbin:/usr/sbin:/sbin" DEBIAN_FRONTEND=noninteractive "$@"
  fi
}

# Installs the packages given, quietly, without their recommendations.
install_packages() {
  echo "Installing: $*" >&2
  as_root apt-get update -qq
  as_root apt-get install -y -qq --no-install-recommends "$@" >/dev/null
}
