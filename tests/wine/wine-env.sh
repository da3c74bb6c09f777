# Sourced by test scripts that run Windows programs under wine:
#   source tests/wine/wine-env.sh <folder>
# <folder> is the output folder of tests/wine/build-client.sh. The wine prefix
# lives inside it, at <folder>/prefix-<bits>, so that each build folder has a
# private prefix and removing the folder removes the prefix.
#
# Reads ELEVE_WINE_BITS (32, the default, or 64: must match the build) and
# LANG (wine's user locale and ANSI code page follow it: ar_DZ.UTF-8 gives
# code page 1256 and the short date d/M/yyyy).
# Sets WINEPREFIX, WINEARCH, WINEDEBUG=-all, WINEDLLOVERRIDES (no mono or
# gecko prompts), WINEDLLPATH=<folder> (where wine finds fbclient.dll.so and
# gds32.dll.so), WINESERVER and ELEVE_WINE (the loader to start programs with).
# Makes the prefix when it is missing or was made by another wine install
# (a prefix made before wine32 was installed does not work), links Tahoma
# from fonts-wine into its Fonts folder, and starts a wineserver that stays
# 60 s after its last program, so that each program start does not pay for a
# new one. Offers:
#   eleve_wine <program.exe> [arguments]   runs a Windows program
#   eleve_wine_stop                        ends the programs and the server
# Returns non-zero, with the reason on stderr, when wine cannot run here.

eleve_wine_env() {
  local folder="$1"
  local bits="${ELEVE_WINE_BITS:-32}"
  if [ -z "$folder" ] || [ ! -d "$folder" ]; then
    echo "wine-env.sh: give the build-client.sh output folder" >&2
    return 2
  fi
  folder="$(cd "$folder" && pwd)"

  case "$bits" in
    32) export WINEARCH=win32 ELEVE_WINE=/usr/lib/wine/wine ;;
    64) export WINEARCH=win64 ELEVE_WINE=/usr/lib/wine/wine64 ;;
    *) echo "wine-env.sh: ELEVE_WINE_BITS must be 32 or 64, not $bits" >&2; return 2 ;;
  esac
  if [ ! -x "$ELEVE_WINE" ]; then
    echo "wine-env.sh: $ELEVE_WINE is missing: run scripts/windows-deps.sh" >&2
    return 1
  fi
  # Some kernels (virtual machines without 32-bit support) refuse to start
  # any 32-bit program: say so rather than fail later with a bare
  # "Exec format error".
  if ! "$ELEVE_WINE" --version >/dev/null 2>&1; then
    echo "wine-env.sh: this machine cannot start $ELEVE_WINE ($(uname -r));" \
         "a kernel without 32-bit support runs only ELEVE_WINE_BITS=64" >&2
    return 1
  fi
  export WINELOADER="$ELEVE_WINE"
  if [ -x /usr/lib/wine/wineserver64 ]; then
    export WINESERVER=/usr/lib/wine/wineserver64
  else
    export WINESERVER=/usr/lib/wine/wineserver32
  fi
  export WINEPREFIX="$folder/prefix-$bits"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEDLLPATH="$folder"

  local stamp
  stamp="$("$ELEVE_WINE" --version) $(dpkg-query -W -f='${Status} ${Version}' wine32:i386 2>/dev/null || true)"
  if [ ! -f "$WINEPREFIX/system.reg" ] || [ "$(cat "$WINEPREFIX/.eleve-wine" 2>/dev/null)" != "$stamp" ]; then
    "$WINESERVER" -k >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    "$WINESERVER" -p60 2>/dev/null || true
    if ! "$ELEVE_WINE" wineboot -i >/dev/null 2>&1; then
      echo "wine-env.sh: wineboot could not make $WINEPREFIX" >&2
      return 1
    fi
    printf '%s' "$stamp" >"$WINEPREFIX/.eleve-wine"
  fi

  local fonts="$WINEPREFIX/drive_c/windows/Fonts" font
  mkdir -p "$fonts"
  for font in tahoma.ttf tahomabd.ttf; do
    if [ -f "/usr/share/wine/fonts/$font" ]; then ln -sf "/usr/share/wine/fonts/$font" "$fonts/$font"; fi
  done

  # Exits non-zero when a server for this prefix already runs: that one serves.
  "$WINESERVER" -p60 2>/dev/null || true
}

eleve_wine() { "$ELEVE_WINE" "$@"; }

eleve_wine_stop() {
  "$WINESERVER" -k >/dev/null 2>&1 || true
  "$WINESERVER" -w >/dev/null 2>&1 || true
}

eleve_wine_env "$@"
