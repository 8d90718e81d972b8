#!/usr/bin/env bash
# Installs what building, running and testing Zentavo needs on Debian 12.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
  build-essential cmake g++ clang libclang-rt-14-dev pkg-config \
  libgtest-dev libgmock-dev libbenchmark-dev \
  qt6-base-dev qt6-serialport-dev libical-dev libgl1-mesa-dev libxkbcommon-dev \
  libicu-dev libnova-dev fonts-nanum fonts-nanum-coding poppler-utils \
  python3 python3-dbf python3-dbfread libdbd-xbase-perl pgdbf \
  xvfb xauth \
  dpkg-dev file desktop-file-utils appstream
