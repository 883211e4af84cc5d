#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the main job need.
# Safe to run again: packages already present are skipped.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build
  clang libclang-rt-14-dev clang-16 libclang-rt-16-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev
  nlohmann-json3-dev libboost-url1.81-dev libasio-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  nodejs
  xvfb xauth xdotool openbox wmctrl x11-utils imagemagick
  desktop-file-utils libglib2.0-bin
  python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
