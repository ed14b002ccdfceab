#!/usr/bin/env bash
# Checks the dynamic symbol table of a built or installed libZEL1:
#   - every name of the system that exports/libZEL1.map lists is defined,
#   - every function of the C interface (ZEL_API in include/zel/zel.h) is,
#   - and nothing else is, but the members, vtable and typeinfo of the
#     system's exported class CZelObject: none of the host's internals.
# Usage: scripts/check-exports.sh LIBRARY
set -euo pipefail
source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
library="${1:?usage: check-exports.sh LIBRARY}"

# The system's plain names: the extern "C" block of the map.
mapfile -t system_names < <(sed -n '/extern "C" {/,/};/p' "$source_dir/exports/libZEL1.map" |
  grep -oE '^ *[A-Za-z_][A-Za-z0-9_]*;' | tr -d ' ;')
# The C interface: every function the header declares with ZEL_API.
mapfile -t api_names < <(grep -E '^ZEL_API ' "$source_dir/include/zel/zel.h" |
  grep -oE '\bzel_[a-z0-9_]+\(' | tr -d '(')
if [ ${#system_names[@]} -eq 0 ] || [ ${#api_names[@]} -eq 0 ]; then
  echo "check-exports: no names read from the map or the header" >&2
  exit 1
fi

mapfile -t defined < <(nm -D --defined-only "$library" | awk '{print $NF}' | sort -u)

# Looked up in a here-string, not a pipe: grep -q leaves at its first match,
# and the printf still writing into the pipe would fail the check under
# pipefail.
defined_text="$(printf '%s\n' "${defined[@]}")"
failures=0
for name in "${system_names[@]}" "${api_names[@]}"; do
  if ! grep -qxF "$name" <<<"$defined_text"; then
    echo "check-exports: $library does not export $name" >&2
    failures=$((failures + 1))
  fi
done
# Allowed besides those: CZelObject's members (_ZN10CZelObject...), its
# vtable, typeinfo and typeinfo name.
allowed="$(printf '%s\n' "${system_names[@]}" "${api_names[@]}")"
for name in "${defined[@]}"; do
  case "$name" in
    _ZN10CZelObject* | _ZTV10CZelObject | _ZTI10CZelObject | _ZTS10CZelObject) continue ;;
  esac
  if ! grep -qxF "$name" <<<"$allowed"; then
    echo "check-exports: $library exports $name ($(c++filt "$name")), which is neither the system's nor the C interface's" >&2
    failures=$((failures + 1))
  fi
done
if [ "$failures" -ne 0 ]; then
  echo "check-exports: $failures problem(s) in $library" >&2
  exit 1
fi
echo "check-exports: $library exports the system's ${#system_names[@]} names, the C interface's ${#api_names[@]} functions and the class CZelObject, nothing else"
