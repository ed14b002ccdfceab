#!/usr/bin/env bash
# Fails when a C or C++ file of the checkout drifts from .clang-format, naming
# each such file (clang-format from Debian).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || {
  echo "check-format: clang-format is not installed" >&2
  exit 1
}
mapfile -t files < <(git ls-files '*.cc' '*.h' '*.c')
drifting=()
for file in "${files[@]}"; do
  if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then drifting+=("$file"); fi
done
if [ ${#drifting[@]} -gt 0 ]; then
  echo "check-format: ${#drifting[@]} file(s) drift from .clang-format (run clang-format -i on them):" >&2
  printf '  %s\n' "${drifting[@]}" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files follow .clang-format"
