#!/usr/bin/env bash
# Builds everything and runs every test (CTest), as CI does.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${ZENTAVO_JOBS:-$(nproc)}
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
