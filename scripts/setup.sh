#!/usr/bin/env bash
# Installs the Debian packages Tintora builds and tests with, only those that are missing.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libgtest-dev libbenchmark-dev qt6-base-dev
          libpng-dev libswscale-dev libavutil-dev ffmpeg fonts-noto-cjk clang libclang-rt-14-dev
          desktop-file-utils libxml2-utils groff-base
          dpkg-dev lintian appstream file xvfb x11-utils x11-apps openbox xdotool
          "$@")

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
fi
