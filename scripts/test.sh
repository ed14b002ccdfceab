#!/usr/bin/env bash
# Builds everything and runs every test with CTest.
#   scripts/test.sh [extra cmake options...]
# BUILD_DIR (default build-test) chooses the build folder. A test build has the
# fault switches of the reliability tests (ZEL_FAULT_SWITCHES); a warning fails
# it (ZEL_WERROR).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
# shellcheck disable=SC2086
zel_ensure_packages $ZEL_BUILD_PACKAGES $ZEL_TEST_PACKAGES

BUILD_DIR="${BUILD_DIR:-build-test}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
  -DZEL_FAULT_SWITCHES=ON -DZEL_WERROR=ON "$@" >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
ctest --test-dir "$BUILD_DIR" -j"$(nproc)" --output-on-failure --timeout 900
