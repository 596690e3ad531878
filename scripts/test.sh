#!/usr/bin/env bash
# Builds Vintrove with its tests and every benchmark program (so that a change that breaks
# one fails here; they are not run), then runs every test on Qt's offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVINTROVE_TESTS=ON -DVINTROVE_BENCH=ON
cmake --build build-test -j"$(nproc)"
cd build-test
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
