#!/usr/bin/env bash
# Runs the test suites cross-built for Windows under Wine.
#   scripts/windows-test.sh [suite_test ...]
# Builds build-windows/ with the suites (configuring it with tests on when it
# was configured without), then runs every built tests/*_test.exe once in
# whole, several at a time, each under a persistent wineserver of its own
# prefix (WINEPREFIX, else build-windows/wine), headless. Fails when any
# suite fails; each suite's output is kept in build-windows/wine-logs/. A suite that runs longer
# than SUITE_TIMEOUT seconds (default 900) is stopped and fails.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR="${BUILD_DIR:-build-windows}"
JOBS="${JOBS:-6}"
# SQLite's source: the one the Windows build was configured with
# (scripts/windows.sh fetches it), else that script is run first.
cached_sqlite_dir() { sed -n 's/^ZEL_SQLITE_SOURCE_DIR:PATH=//p' "$BUILD_DIR/CMakeCache.txt" 2>/dev/null; }
SQLITE_DIR="${ZEL_SQLITE_SOURCE_DIR:-$(cached_sqlite_dir)}"
if [ -z "$SQLITE_DIR" ]; then
  BUILD_DIR="$BUILD_DIR" ZEL_WINDOWS_PACKAGE=0 scripts/windows.sh
  SQLITE_DIR="$(cached_sqlite_dir)"
fi

if ! grep -q '^ZEL_BUILD_TESTS:BOOL=ON' "$BUILD_DIR/CMakeCache.txt" 2>/dev/null; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/windows/mingw-w64-x86_64.cmake \
    -DZEL_SQLITE_SOURCE_DIR="$SQLITE_DIR" -DZEL_BUILD_TESTS=ON -DZEL_FAULT_SWITCHES=ON \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$BUILD_DIR" -j"$JOBS"

export WINEPREFIX="${WINEPREFIX:-$PWD/$BUILD_DIR/wine}"
export WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY
# The first start creates the prefix; the persistent server then makes each
# process start quickly.
wineserver -p 2>/dev/null || true  # fails only when one already runs
wineboot --init >/dev/null 2>&1 || true
trap 'wineserver -k 2>/dev/null || true' EXIT

if [ "$#" -gt 0 ]; then
  suites=("$@")
else
  mapfile -t suites < <(cd "$BUILD_DIR/tests" && ls ./*_test.exe | sed 's|^\./||; s|\.exe$||' | sort)
fi
[ "${#suites[@]}" -gt 0 ] || { echo "windows-test: no suites built in $BUILD_DIR/tests" >&2; exit 1; }

logs="$BUILD_DIR/wine-logs"
rm -rf "$logs"
mkdir -p "$logs"
started=$(date +%s)
# The slowest suites first, so that the parallel run ends sooner.
slow="relocdb_edit_test run_cleanup_test interrupted_run_test damaged_store_test repeated_relocation_test busy_project_test"
ordered=()
for s in $slow; do
  for t in "${suites[@]}"; do [ "$t" = "$s" ] && ordered+=("$t"); done
done
for t in "${suites[@]}"; do
  case " $slow " in *" $t "*) ;; *) ordered+=("$t") ;; esac
done

run_suite() {
  local suite="$1" log="$logs/$1.log" begin end status=0
  begin=$(date +%s)
  # A suite that ran says so (GoogleTest prints before its first case); a
  # failure with nothing written is Wine failing to start the program, which
  # a loaded machine sees now and then: that, and only that, is tried again.
  local attempt
  for attempt in 1 2 3; do
    status=0
    timeout "${SUITE_TIMEOUT:-900}" wine "$BUILD_DIR/tests/$suite.exe" >"$log" 2>&1 || status=$?
    if [ "$status" -eq 0 ] || [ -s "$log" ]; then break; fi
    echo "windows-test: $suite did not start under wine (exit $status, no output); starting it again" >&2
  done
  end=$(date +%s)
  echo "$status $suite $((end - begin))s" >"$logs/$suite.status"
  if [ "$status" -eq 0 ]; then echo "passed  $suite ($((end - begin)) s)"; else echo "FAILED  $suite ($((end - begin)) s, exit $status; $log)"; fi
}
export -f run_suite
export BUILD_DIR logs
printf '%s\n' "${ordered[@]}" | xargs -P "$JOBS" -I{} bash -c 'run_suite "$@"' _ {}

# Suites known to fail under Wine, each with its cause in docs/windows.md
# ("Known failures under Wine"; none today). They still run and are
# reported; one that passes is named so that it comes off the list.
known_failing=""
failed=0
known=0
for suite in "${ordered[@]}"; do
  read -r status _ <"$logs/$suite.status" || status=1
  if [ "$status" -ne 0 ] && [[ " $known_failing " == *" $suite "* ]]; then
    known=$((known + 1))
    echo "--- $suite fails as known under Wine (docs/windows.md):"
    grep -E '^\[  FAILED  \]' "$logs/$suite.log" | head -5 || true
  elif [ "$status" -eq 0 ] && [[ " $known_failing " == *" $suite "* ]]; then
    echo "--- $suite passes now: take it off the known failures (scripts/windows-test.sh, docs/windows.md)"
  elif [ "$status" -ne 0 ]; then
    failed=$((failed + 1))
    echo "--- $suite (last lines of its output)"
    grep -E '^\[  FAILED  \]|Failure' "$logs/$suite.log" | head -20 || true
    tail -5 "$logs/$suite.log"
  fi
done
echo "windows-test: ${#ordered[@]} suites, $failed failed, $known known failures, $(($(date +%s) - started)) s under wine"
grep -h '^kill test:\|^kill test shard\|^interruption \|^busy kill test:\|^database edit kills:\|^concurrent edits:\|^concurrency test:' "$logs"/*.log 2>/dev/null || true
[ "$failed" -eq 0 ]
