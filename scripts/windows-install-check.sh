#!/usr/bin/env bash
# The Windows package as a user gets it, under Wine:
#   1. `msiexec /i zel-VERSION-x64.msi /qn` installs into Program Files\ZEL1
#      every file of the zip, HKLM\Software\ZEL1 SystemCacheDir naming the
#      installed data folder, and the folder on the system PATH;
#   2. the installed zel.exe lists the locations of the installed sample
#      database, and relocates a copy of the sample project;
#   3. `msiexec /x ... /qn` removes the files, the folder, the registry value
#      and the PATH entry.
# Usage: scripts/windows-install-check.sh [BUILD_DIR]   (default build-windows,
#        made by scripts/windows.sh)
set -euo pipefail
source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$source_dir/build-windows}" && pwd)"
# shellcheck source=scripts/packages.sh disable=SC1091
. "$source_dir/scripts/packages.sh"
# shellcheck disable=SC2086
zel_ensure_packages $ZEL_WINDOWS_PACKAGES
# shellcheck source=scripts/windows-env.sh disable=SC1091
. "$source_dir/scripts/windows-env.sh"
zel_wine_start "${ZEL_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zel-windows}"

version="$(sed -nE 's/^project\(ZEL1 VERSION ([0-9.]+).*/\1/p' "$source_dir/CMakeLists.txt")"
msi="$build/zel-$version-x64.msi"
zip="$build/zel-$version-x64.zip"
for file in "$msi" "$zip"; do
  if [ ! -f "$file" ]; then
    echo "windows-install-check: $file is missing (scripts/windows.sh makes it)" >&2
    exit 1
  fi
done
msi_win="$(winepath -w "$msi")"
installed="$WINEPREFIX/drive_c/Program Files/ZEL1"
readonly SETTINGS_KEY='HKLM\Software\ZEL1'
readonly ENVIRONMENT_KEY='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
work="$(mktemp -d /tmp/zel-windows-install-check.XXXXXX)"
is_installed=0
cleanup() {
  if [ "$is_installed" -eq 1 ]; then wine msiexec /x "$msi_win" /qn >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "windows-install-check: $*" >&2
  exit 1
}
system_path() { wine reg query "$ENVIRONMENT_KEY" /v PATH 2>/dev/null | tr -d '\r'; }

if [ -e "$installed" ]; then fail "$installed exists before the install"; fi
wine msiexec /i "$msi_win" /qn || fail "msiexec /i $msi failed"
is_installed=1

# 1. The files are those of the zip, byte for byte.
unzip -q "$zip" -d "$work"
(cd "$work/ZEL1" && find . -type f | sort) >"$work/zip-files"
(cd "$installed" && find . -type f | sort) >"$work/installed-files"
diff "$work/zip-files" "$work/installed-files" >&2 || fail "the installed files differ from the zip's"
while read -r file; do
  cmp -s "$work/ZEL1/$file" "$installed/$file" || fail "installed $file differs from the zip's"
done <"$work/zip-files"
setting="$(wine reg query "$SETTINGS_KEY" /v SystemCacheDir | tr -d '\r' |
  sed -nE 's/^\s*SystemCacheDir\s+REG_SZ\s+//p')"
[ "$setting" = 'C:\Program Files\ZEL1\data' ] ||
  fail "SystemCacheDir is \"$setting\", not the installed data folder"
system_path | grep -qiF 'C:\Program Files\ZEL1' || fail "the system PATH does not name the install folder"

# 2. The installed tool, with no --cache-dir: it finds the installed database
# through SystemCacheDir.
zel='C:\Program Files\ZEL1\zel.exe'
wine "$zel" locations >"$work/locations.txt" 2>&1 || {
  cat "$work/locations.txt" >&2
  fail "zel.exe locations failed"
}
grep -q "GERMANY" "$work/locations.txt" || fail "zel.exe locations does not list GERMANY"
count="$(grep -c . "$work/locations.txt")"
project="$(winepath -w "$work")\\project"
wine "$zel" project import "$project" 'C:\Program Files\ZEL1\data\sample-project.json' \
  >"$work/import.txt" 2>&1 || {
  cat "$work/import.txt" >&2
  fail "zel.exe project import failed"
}
wine "$zel" relocate "$project" --plant GERMANY --engr "UNITED KINGDOM" --report "$project\\ZelReport.txt" \
  >"$work/relocate.txt" 2>&1 || {
  cat "$work/relocate.txt" >&2
  fail "zel.exe relocate failed"
}
[ -s "$work/project/ZelReport.txt" ] || fail "the relocation wrote no report"

# 3. The uninstall leaves nothing.
wine msiexec /x "$msi_win" /qn || fail "msiexec /x failed"
is_installed=0
if [ -e "$installed" ]; then fail "$installed is left after the uninstall"; fi
if wine reg query "$SETTINGS_KEY" /v SystemCacheDir >/dev/null 2>&1; then
  fail "SystemCacheDir is left after the uninstall"
fi
if system_path | grep -qiF 'Program Files\ZEL1'; then fail "the PATH still names the install folder"; fi
echo "windows-install-check: $(basename "$msi") installed $(wc -l <"$work/zip-files") files (those of the zip), SystemCacheDir and PATH; zel.exe listed $count lines of locations and relocated the sample; the uninstall removed everything"
