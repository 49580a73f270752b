#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need. Safe to run again.
set -euo pipefail
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends \
    cmake ninja-build g++ clang libclang-rt-14-dev python3 \
    zlib1g-dev libtinyxml-dev libicu-dev libgtest-dev libgmock-dev \
    libwxgtk3.2-dev libwxgtk-webview3.2-dev librsvg2-common fonts-dejavu-core fonts-droid-fallback fonts-noto-cjk \
    xvfb xauth imagemagick time zip libarchive-tools valgrind
