#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite twice: in a
# plain build and in a build with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-dependencies.sh
jobs=$(nproc)

scripts/build.sh build
(cd build && ctest --output-on-failure -j "$jobs")

scripts/build.sh build-asan -DMORVANE_SANITIZE=ON -DMORVANE_BENCHMARKS=OFF
(cd build-asan &&
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        LSAN_OPTIONS=suppressions="$PWD/../scripts/lsan-suppressions.txt" \
        ctest --output-on-failure -j "$jobs")
