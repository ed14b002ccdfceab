#!/usr/bin/env bash
# Builds the library, the threads test and the handoff queue's test with
# ThreadSanitizer in build-tsan and runs them: calls from several threads, and
# an import's parser beside its store, must show no data race.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
# shellcheck disable=SC2086
zel_ensure_packages $ZEL_BUILD_PACKAGES $ZEL_TEST_PACKAGES

BUILD_DIR="${BUILD_DIR:-build-tsan}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL_TSAN=ON -DZEL_WERROR=ON >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" --target threads_test handoff_queue_test
for suite in threads_test handoff_queue_test; do
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
    XDG_DATA_HOME="$PWD/$BUILD_DIR/data-home" "$BUILD_DIR/tests/$suite"
done
