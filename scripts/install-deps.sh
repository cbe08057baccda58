#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the example need.
# Safe to run again: packages already present are left as they are.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libopencv-dev libopencv-contrib-dev
  libpng-dev libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  nlohmann-json3-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libsdl2-dev xvfb xauth
  clang-format-14
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
