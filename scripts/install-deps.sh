#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages the build, the tests and the screenshots need, if any
# are missing. Safe to run again: it installs nothing when everything is there.
set -euo pipefail

packages=(
    g++ cmake ninja-build
    qt6-base-dev
    libgtest-dev libbenchmark-dev libmpfr-dev
    libcli11-dev nlohmann-json3-dev
    clang-14 libclang-rt-14-dev
    libopenmpi-dev openmpi-bin
    python3-matplotlib python3-numpy
    procps
    help2man appstream desktop-file-utils librsvg2-bin dpkg-dev file lintian
    fonts-dejavu-core fonts-dejavu-extra
    xvfb xauth imagemagick xdotool
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
