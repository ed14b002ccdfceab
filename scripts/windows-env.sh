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
  wineserver -p
  # Waits for the prefix to be created and up to date.
  wine cmd /c exit >/dev/null 2>&1 || true
}
