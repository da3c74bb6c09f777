#!/bin/sh
# Runs a test program inside a session bus of its own with a secret service
# on it (gnome-keyring's, its login keyring made and unlocked in a fresh
# home folder), so that the program can keep secrets as on a desktop, and
# the user's own keyring is never touched. Exits 77 (the test is skipped)
# with the reason when no such service can be started here.
set -u
for tool in dbus-run-session gnome-keyring-daemon; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed (packages dbus-daemon, gnome-keyring)" >&2
    exit 77
  fi
done
home=$(mktemp -d "${TMPDIR:-/tmp}/eleve-keyring-XXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT
HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache \
XDG_RUNTIME_DIR=$home/run ELEVE_SECRET_HOME=$home \
  dbus-run-session -- sh -c '
    mkdir -m 700 -p "$XDG_RUNTIME_DIR"
    # The keyring is sealed with this unlock password, so that its file
    # holds no secret in the clear.
    printf "%s" "unlock-$$" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
    if [ $? -ne 0 ]; then
      echo "skipped: gnome-keyring-daemon did not start on the session bus" >&2
      exit 77
    fi
    exec "$@"
  ' sh "$@"
