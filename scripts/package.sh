#!/usr/bin/env bash
# Builds Vintrove in Release (in build-package) and makes its Debian package with CPack;
# prints the path of the .deb. Install it with: sudo apt-get install ./vintrove_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
# dpkg-shlibdeps (dpkg-dev) and file compute the package's dependencies from the
# libraries the programs link.
vintrove_install_missing dpkg-dev file
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DVINTROVE_TESTS=OFF \
    -DVINTROVE_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr "${launcher[@]}" >&2
cmake --build build-package -j"$(nproc)" >&2
rm -rf build-package/package
(cd build-package && cpack -G DEB >&2)
deb=$(ls build-package/package/vintrove_*.deb)
realpath "$deb"
