#!/usr/bin/env bash
# Compares the ABI of a built libZEL1 with the baseline committed in
# abi/libZEL1.abi (abidw/abidiff of Debian's abigail-tools): the functions and
# variables the library exports and every type they reach.
#
#   scripts/abi-check.sh [LIBRARY]          check (default build-test/libZEL1.so)
#   scripts/abi-check.sh --renew [LIBRARY]  write the baseline from LIBRARY
#
# Fails on any difference, so that every change of the ABI is seen and
# committed with its baseline:
#   - with the baseline's soname: a change that only appends (a field at the
#     end of a record, whose size tells old callers apart; a function) is
#     compatible and is committed with a renewed baseline; any other (a field
#     removed, reordered or retyped, a function removed) takes a new major
#     version, hence a new soname;
#   - with another soname: after a new major version the baseline is renewed
#     (--renew) and committed with it.
set -euo pipefail
source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=scripts/packages.sh disable=SC1091
. "$source_dir/scripts/packages.sh"
# shellcheck disable=SC2086
zel_ensure_packages $ZEL_ABI_PACKAGES

renew=0
if [ "${1:-}" = "--renew" ]; then
  renew=1
  shift
fi
library="$(realpath "${1:-$source_dir/build-test/libZEL1.so}")"
baseline="$source_dir/abi/libZEL1.abi"
[ -f "$library" ] || {
  echo "abi-check: no library $library (build it first)" >&2
  exit 1
}

# Only what the library exports, without source paths or line numbers: the
# baseline then depends on the interface alone, not on where it was built.
dump() { abidw --exported-interfaces-only --no-corpus-path --no-show-locs --out-file "$2" "$1"; }
soname_of_library() { readelf -d "$1" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p'; }
soname_of_baseline() { sed -n "s/.*<abi-corpus .*soname='\([^']*\)'.*/\1/p" "$1" | head -n 1; }

if [ "$renew" -eq 1 ]; then
  mkdir -p "$(dirname "$baseline")"
  dump "$library" "$baseline"
  echo "abi-check: wrote $baseline from $library ($(soname_of_library "$library")); commit it"
  exit 0
fi

[ -f "$baseline" ] || {
  echo "abi-check: no baseline $baseline (scripts/abi-check.sh --renew, then commit it)" >&2
  exit 1
}
built_soname="$(soname_of_library "$library")"
baseline_soname="$(soname_of_baseline "$baseline")"
if [ "$built_soname" != "$baseline_soname" ]; then
  echo "abi-check: $library is $built_soname, the baseline is $baseline_soname:" \
    "renew the baseline for the new major version (scripts/abi-check.sh --renew) and commit it" >&2
  exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
dump "$library" "$work/built.abi"
status=0
abidiff "$baseline" "$work/built.abi" >"$work/report.txt" 2>&1 || status=$?
# abidiff's exit status is a bit set: 1 error, 2 usage, 4 a change, 8 an
# incompatible change.
if [ $((status & 3)) -ne 0 ]; then
  cat "$work/report.txt" >&2
  echo "abi-check: abidiff failed (status $status)" >&2
  exit 1
fi
if [ $((status & 12)) -ne 0 ]; then
  cat "$work/report.txt" >&2
  if [ $((status & 8)) -ne 0 ]; then
    echo "abi-check: FAILED: an incompatible change of the ABI of $built_soname (above):" \
      "keep what was published, or raise the major version (CMakeLists.txt," \
      "ZEL_VERSION_MAJOR in zel.h) and renew the baseline" >&2
  else
    echo "abi-check: FAILED: the ABI of $built_soname differs from the baseline (above)." \
      "A change that only appends (a field at the end of a record, a function) is" \
      "compatible: renew the baseline in the same change. Any other (a field" \
      "removed, reordered or retyped) needs a new major version and a renewed baseline" >&2
  fi
  exit 1
fi
echo "abi-check: $library has the ABI of the baseline ($built_soname)"
