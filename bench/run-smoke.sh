#!/usr/bin/env bash
# Checks that the benchmark still works: the smallest size, one run, in the
# build folder of scripts/test.sh (BUILD_DIR, default build-test). The figures
# it prints are not judged here: timings on a shared machine say little at this
# size; docs/performance.md gives the measured ones and how to reproduce them.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build-test}"
"$BUILD_DIR/bench/zel-bench" --sizes 1000 --repeat 1 --lookup-repeat 3
