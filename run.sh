#!/usr/bin/env bash
# Sets up, builds and starts the game on the embedded server and the sample content.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
BUILD_DIR="${BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
exec "$BUILD_DIR/nightmark" "$@"
