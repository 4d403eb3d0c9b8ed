#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")" && pwd)"
cd "$ROOT"
scripts/setup.sh
BUILD_DIR="${BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
"$ROOT/scripts/test-services.sh" start || true
trap '"$ROOT/scripts/test-services.sh" stop || true' EXIT
cd "$BUILD_DIR"
ctest --output-on-failure -j"$(nproc)" --timeout 600
