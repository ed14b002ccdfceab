#!/usr/bin/env bash
# Relocates the sample project to every shipped location with the Linux zel
# (build-test/) and with zel.exe under Wine (build-windows/), and compares what
# the two wrote byte for byte: the project's export, the report (apart from its
# Date line) and the changes file. Both systems write text files with LF line
# ends; a CR in one of them is a difference. Fails on any difference; prints
# how many locations and files it compared.
#   scripts/windows-same-results.sh
# LINUX_ZEL and WINDOWS_ZEL choose the tools; WINDOWS_RUNNER (default wine)
# runs the second one (empty runs it directly).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

LINUX_ZEL="${LINUX_ZEL:-$root/build-test/zel}"
WINDOWS_ZEL="${WINDOWS_ZEL:-$root/build-windows/zel.exe}"
WINDOWS_RUNNER="${WINDOWS_RUNNER-wine}"
JOBS="${JOBS:-6}"
for tool in "$LINUX_ZEL" "$WINDOWS_ZEL"; do
  [ -x "$tool" ] || [ -f "$tool" ] || { echo "same-results: $tool is not built" >&2; exit 1; }
done

if [ "$WINDOWS_RUNNER" = wine ]; then
  export WINEPREFIX="${WINEPREFIX:-$root/build-windows/wine-same-results}"
  export WINEDEBUG=-all
  unset DISPLAY WAYLAND_DISPLAY
  wineserver -p 2>/dev/null || true  # fails only when one already runs
  wineboot --init >/dev/null 2>&1 || true
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/zel-same-results-XXXXXX")"
trap 'rm -rf "$work"' EXIT
cp "$root/data/relocdb.json" "$root/data/sample-project.json" "$work/"

# The shipped locations, one a line, without the "keep the original" entry.
mapfile -t locations < <("$LINUX_ZEL" locations | grep -v '^_ORIGINAL_' | sed 's/[[:space:]]*$//')
echo "same-results: ${#locations[@]} locations"

# Every path is relative to the system's own folder, so that nothing the tools
# write names a folder that differs between the two.
relocate_all() {
  local system="$1"
  shift
  mkdir -p "$work/$system"
  (cd "$work/$system" && "$@" --cache-dir cache relocdb import ../relocdb.json >/dev/null)
  local i=0
  for location in "${locations[@]}"; do
    i=$((i + 1))
    printf '%s\t%s\n' "$i" "$location"
  done | xargs -P "$JOBS" -d '\n' -I{} bash -c '
    set -e
    i="${1%%	*}"; location="${1#*	}"; system="$2"; shift 2
    cd "$0/$system"
    mkdir -p "$i"
    "$@" project import "$i/project" ../sample-project.json >/dev/null
    "$@" --cache-dir cache relocate "$i/project" --plant "$location" --engr "$location" \
      --report "$i/report.txt" --changes "$i/changes.csv" --quiet >"$i/relocate.out" 2>&1 ||
      echo "relocate failed: $location ($system)" >&2
    "$@" project export "$i/project" --no-history >"$i/export.json"
  ' "$work" {} "$system" "$@"
}

relocate_all linux "$LINUX_ZEL"
if [ -n "$WINDOWS_RUNNER" ]; then
  relocate_all windows "$WINDOWS_RUNNER" "$WINDOWS_ZEL"
else
  relocate_all windows "$WINDOWS_ZEL"
fi

compared=0
differing=0
for i in $(seq 1 "${#locations[@]}"); do
  for file in export.json report.txt changes.csv; do
    a="$work/linux/$i/$file" b="$work/windows/$i/$file"
    if [ ! -s "$a" ] || [ ! -s "$b" ]; then
      echo "missing or empty: $file for ${locations[$((i - 1))]}"
      differing=$((differing + 1))
      continue
    fi
    compared=$((compared + 1))
    if [ "$file" = report.txt ]; then
      same() { cmp -s <(grep -v '^ Date  ' "$a") <(grep -v '^ Date  ' "$b"); }
    else
      same() { cmp -s "$a" "$b"; }
    fi
    if ! same; then
      differing=$((differing + 1))
      hint=""
      if cmp -s <(grep -v '^ Date  ' "$a" | tr -d '\r') <(grep -v '^ Date  ' "$b" | tr -d '\r'); then hint=" (line ends only: one of them has CR)"; fi
      echo "differs: $file for ${locations[$((i - 1))]}$hint"
      diff <(grep -v '^ Date  ' "$a") <(grep -v '^ Date  ' "$b") | head -6 || true
    fi
  done
done
echo "same-results: ${#locations[@]} locations, $compared files compared, $differing differ or missing"
[ "$differing" -eq 0 ] && [ "${#locations[@]}" -gt 0 ]
