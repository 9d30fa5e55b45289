#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, then
# the Khronos glTF validator (npm package gltf-validator, pinned in
# tools/package.json) into tools/node_modules for the tests. Does nothing when
# everything is present, so it is safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libqt6svg6 qt6-charts-dev libqt6opengl6-dev qt6-svg-dev libgl-dev fonts-noto-color-emoji desktop-file-utils qt6-translations-l10n
  libgtest-dev libbenchmark-dev
  libtinygltf-dev nlohmann-json3-dev
  libeigen3-dev libspectra-dev calculix-ccx
  python3 python3-ezdxf
  openscad
  coinor-libcbc-dev libnest2d-dev libpolyclipping-dev libnlopt-cxx-dev libboost-dev poppler-utils libqpdf-dev
  assimp-utils admesh
  clang-14 libclang-rt-14-dev
)
# Node.js and npm run the glTF validator; a Node.js that is already installed
# (with its own npm) is used as it is.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Installing ${missing[*]} needs root (run as root or with sudo)." >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if [ ! -f tools/node_modules/gltf-validator/package.json ]; then
  (cd tools && npm install --no-audit --no-fund --loglevel=error)
fi
