#!/usr/bin/env bash
# Builds Vintrove and starts it from its program folder, build/bin.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVINTROVE_TESTS=OFF
cmake --build build -j"$(nproc)"
exec build/bin/vintrove
