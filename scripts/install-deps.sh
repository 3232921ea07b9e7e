#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
# Safe to run again: it installs only what is missing.
set -euo pipefail

PACKAGES=(
  g++ cmake pkg-config make
  libfltk1.3-dev libcjson-dev libstb-dev liberfa-dev
  libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri
  xvfb xauth xfonts-base xfonts-75dpi xdotool x11-utils
  libgtest-dev libbenchmark-dev
  python3 fitsverify libcfitsio-dev libtinyobjloader-dev
  groff poppler-utils xdg-utils imagemagick
  clang libclang-rt-14-dev
)
# Optional, not installed here: libembree-dev (about 50 MB with its threading
# library) adds an Embree comparison to bench_camera_render when present.

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get -o DPkg::Lock::Timeout=300 update -q
$SUDO apt-get -o DPkg::Lock::Timeout=300 install -y -q --no-install-recommends "${missing[@]}"
