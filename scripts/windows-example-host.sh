#!/usr/bin/env bash
# The example C host (examples/host.c) built with MinGW-w64 gcc against the
# Windows build's import library ZEL1.dll.a and include/zel/zel.h only, and
# run under Wine beside ZEL1.dll on the sample project and the build's sample
# database: it must import, list the locations and relocate, changing values.
# Usage: scripts/windows-example-host.sh BUILD_DIR
set -euo pipefail
source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:?usage: windows-example-host.sh BUILD_DIR}" && pwd)"
# shellcheck source=scripts/windows-env.sh disable=SC1091
. "$source_dir/scripts/windows-env.sh"
zel_wine_start "${ZEL_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zel-windows}"

out="$build/example-host"
rm -rf "$out"
mkdir -p "$out/tmp"
# Only what a user gets: the header folder and the import library.
x86_64-w64-mingw32-gcc -std=c99 -O2 -Wall -Wextra -Werror \
  -include "$source_dir/examples/windows/mkdtemp.h" -I "$source_dir/include" \
  -o "$out/host.exe" "$source_dir/examples/host.c" "$build/ZEL1.dll.a"
cp "$build/ZEL1.dll" "$out/"
# It links the library as a DLL, not a copy of it.
x86_64-w64-mingw32-objdump -p "$out/host.exe" | grep -q "DLL Name: ZEL1.dll" || {
  echo "windows-example-host: host.exe does not import ZEL1.dll" >&2
  exit 1
}

log="$out/host.log"
if ! TMPDIR="$out/tmp" wine "$out/host.exe" \
  "$(winepath -w "$source_dir/data/sample-project.json")" \
  "$(winepath -w "$build/sample-data")" >"$log" 2>&1; then
  cat "$log" >&2
  echo "windows-example-host: host.exe failed under Wine" >&2
  exit 1
fi
# A run that commits and changes values (a count of 0 would mean the
# report's lines were not read).
for expected in "^[0-9]+ locations" "^relocation: committed 1, values changed [1-9]"; do
  if ! grep -qE "$expected" "$log"; then
    cat "$log" >&2
    echo "windows-example-host: host.exe did not print \"$expected\"" >&2
    exit 1
  fi
done
echo "windows-example-host: examples/host.c built against ZEL1.dll.a ran under Wine: $(grep -E '^[0-9]+ locations' "$log")"
