#!/usr/bin/env bash
# Checks the Windows build's export and import tables (x86_64-w64-mingw32-objdump -p):
#   - ZEL1.dll exports, unmangled, every name of the system that
#     exports/libZEL1.map lists and every function of the C interface (ZEL_API
#     in include/zel/zel.h), and nothing else but the members, vtable and
#     typeinfo of the class CZelObject;
#   - ZEL1.dll and every program given import only DLLs of Windows itself, so
#     that nothing needs to be shipped beside them.
# Usage: scripts/check-exports-windows.sh ZEL1.DLL [PROGRAM.EXE...]
set -euo pipefail
source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
library="${1:?usage: check-exports-windows.sh ZEL1.DLL [PROGRAM.EXE...]}"
shift
objdump=x86_64-w64-mingw32-objdump

# The DLLs every Windows x64 installation has; compared without case.
readonly WINDOWS_DLLS="kernel32.dll user32.dll advapi32.dll shell32.dll msvcrt.dll ucrtbase.dll
kernelbase.dll ws2_32.dll ole32.dll oleaut32.dll shlwapi.dll bcrypt.dll ntdll.dll userenv.dll gdi32.dll
comdlg32.dll crypt32.dll rpcrt4.dll secur32.dll version.dll"

mapfile -t system_names < <(sed -n '/extern "C" {/,/};/p' "$source_dir/exports/libZEL1.map" |
  grep -oE '^ *[A-Za-z_][A-Za-z0-9_]*;' | tr -d ' ;')
mapfile -t api_names < <(grep -E '^ZEL_API ' "$source_dir/include/zel/zel.h" |
  grep -oE '\bzel_[a-z0-9_]+\(' | tr -d '(')
if [ ${#system_names[@]} -eq 0 ] || [ ${#api_names[@]} -eq 0 ]; then
  echo "check-exports-windows: no names read from the map or the header" >&2
  exit 1
fi

# The export table: the lines after "[Ordinal/Name Pointer] Table" are
# "\t[   n] name" up to the first empty line.
mapfile -t exported < <("$objdump" -p "$library" |
  sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | grep -oE '^\s*\[ *[0-9]+\] \S+' |
  awk '{print $NF}' | sort -u)
exported_text="$(printf '%s\n' "${exported[@]}")"
failures=0
for name in "${system_names[@]}" "${api_names[@]}"; do
  if ! grep -qxF "$name" <<<"$exported_text"; then
    echo "check-exports-windows: $library does not export $name" >&2
    failures=$((failures + 1))
  fi
done
allowed="$(printf '%s\n' "${system_names[@]}" "${api_names[@]}")"
for name in "${exported[@]}"; do
  case "$name" in
    _ZN10CZelObject* | _ZTV10CZelObject | _ZTI10CZelObject | _ZTS10CZelObject) continue ;;
  esac
  if ! grep -qxF "$name" <<<"$allowed"; then
    echo "check-exports-windows: $library exports $name, which is neither the system's nor the C interface's" >&2
    failures=$((failures + 1))
  fi
done

for binary in "$library" "$@"; do
  while read -r dll; do
    if ! grep -qwiF "$dll" <<<"$WINDOWS_DLLS" && [[ ! "${dll,,}" == api-ms-win-* ]]; then
      echo "check-exports-windows: $binary needs $dll, which is not a DLL of Windows" >&2
      failures=$((failures + 1))
    fi
  done < <("$objdump" -p "$binary" | sed -n 's/^\s*DLL Name: //p')
done

if [ "$failures" -ne 0 ]; then
  echo "check-exports-windows: $failures problem(s)" >&2
  exit 1
fi
echo "check-exports-windows: $library exports the system's ${#system_names[@]} names, the C interface's ${#api_names[@]} functions and the class CZelObject, nothing else; it and $# program(s) import only Windows' own DLLs"
