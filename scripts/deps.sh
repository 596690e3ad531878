#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Vintrove need, where
# they are missing. Sourced by the other scripts.
set -euo pipefail

vintrove_packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-multimedia-dev qt6-svg-dev qt6-charts-dev libqt6opengl6-dev qt6-tools-dev qt6-tools-dev-tools libgl-dev
    libsqlite3-dev
    mdbtools-dev mdbtools
    libgtest-dev libgmock-dev libbenchmark-dev
    # The windows' typeface (Liberation Serif for Times New Roman), and DejaVu Sans, the
    # sans-serif face of menus, message boxes and help where the desktop offers none.
    fonts-liberation fonts-dejavu-core
    desktop-file-utils appstream
)

vintrove_install_missing() {
    local missing=()
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

vintrove_install_missing "${vintrove_packages[@]}"
