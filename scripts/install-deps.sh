#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages the build, the tests and the screenshots need, if any
# are missing. Safe to run again: it installs nothing when everything is there.
set -euo pipefail

packages=(
    g++ cmake ninja-build
    qt6-base-dev
    libgtest-dev libbenchmark-dev libmpfr-dev
    libcli11-dev nlohmann-json3-dev libpng-dev
    clang-14 libclang-rt-14-dev
    libopenmpi-dev openmpi-bin
    python3-matplotlib python3-numpy
    pybind11-dev python3-pybind11 python3-dev
    python3-pandas python3-xarray python3-netcdf4 python3-pytest python3-tqdm
    python3-nbconvert python3-ipykernel
    procps
    help2man appstream desktop-file-utils librsvg2-bin dpkg-dev file lintian debootstrap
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
