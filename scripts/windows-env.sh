# shellcheck shell=bash
# Wine for the Windows scripts, sourced by them: headless, quiet, with a
# prefix of its own and one persistent server, so that each program starts in
# well under a second.
# zel_wine_start CACHE_DIR: WINEPREFIX defaults to CACHE_DIR/wine; the first
# start creates the prefix (slow, once).
zel_wine_start() {
  export WINEPREFIX="${WINEPREFIX:-$1/wine}"
  export WINEDEBUG="${WINEDEBUG:--all}"
  export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
  unset DISPLAY WAYLAND_DISPLAY
  mkdir -p "$WINEPREFIX"
  # The server and the prefix's own processes outlive this script: none of
  # them may hold its output open (a pipe reading it would never end).
  # (It exits 2 when a server of the prefix is running already.)
  wineserver -p </dev/null >/dev/null 2>&1 || true
  # Waits for the prefix to be created and up to date.
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}
