#!/usr/bin/env bash
# Installs what is missing, builds, lays out the demo installation and starts
# the program on it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target braluweb
exec "$BUILD/bin/braluweb" "$@"
