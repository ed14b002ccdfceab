#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time.
#   fuzz/run.sh            every target, FUZZ_SECONDS (default 60) each
# FUZZ_BUILD_DIR (default build-fuzz) chooses the build folder. A target that
# finds a fault stops with the input that shows it (crash-*, in the build
# folder) and the script fails. The corpus grows in the build folder between
# runs; the seeds are in fuzz/seeds and the sample data.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
# shellcheck disable=SC2086
zel_ensure_packages $ZEL_BUILD_PACKAGES clang
clang_major="$(clang -dumpversion | cut -d. -f1)"
zel_ensure_packages "libclang-rt-${clang_major}-dev"

BUILD_DIR="${FUZZ_BUILD_DIR:-build-fuzz}"
SECONDS_EACH="${FUZZ_SECONDS:-60}"
CC=clang CXX=clang++ cmake -S fuzz -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZEL_WERROR=ON >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

run_target() {
  local target="$1"
  shift
  local corpus="$BUILD_DIR/corpus/$target"
  mkdir -p "$corpus"
  local log="$BUILD_DIR/$target.log"
  if ! (cd "$BUILD_DIR" && "./$target" -max_total_time="$SECONDS_EACH" -print_final_stats=1 "$@" \
        "corpus/$target" "$OLDPWD/fuzz/seeds/$target") >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "fuzz: $target found a fault (input and log in $BUILD_DIR)" >&2
    return 1
  fi
  local runs
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
  echo "fuzz: $target: ${runs:-?} inputs in ${SECONDS_EACH} s, no fault"
  # A target may say more about what its inputs reached.
  sed -n "s/^$target: /fuzz: $target: /p" "$log"
}

# The sample data seeds the interchange target with complete files.
mkdir -p "$BUILD_DIR/corpus/interchange_import_fuzz"
cp data/sample-project.json data/relocdb.json "$BUILD_DIR/corpus/interchange_import_fuzz/"

run_target interchange_import_fuzz -dict="$PWD/fuzz/json.dict" -max_len=200000
run_target list_text_fuzz
run_target csv_table_fuzz
run_target location_table_fuzz -dict="$PWD/fuzz/location_table.dict"
run_target changes_file_fuzz -dict="$PWD/fuzz/json.dict"
run_target location_names_fuzz
run_target relocation_fuzz -dict="$PWD/fuzz/json.dict"
