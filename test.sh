#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")" && pwd)"
cd "$ROOT"
scripts/setup.sh
# NIGHTMARK_SANITIZE=address,undefined ./test.sh builds and tests with those sanitizers, in
# build-asan unless BUILD_DIR says otherwise.
SANITIZE="${NIGHTMARK_SANITIZE:-}"
if [ -n "$SANITIZE" ]; then BUILD_DIR="${BUILD_DIR:-build-asan}"; else BUILD_DIR="${BUILD_DIR:-build}"; fi
# Line tables only: backtraces and sanitizer reports keep their lines, and a small machine's
# build takes a third less time (full -g: BUILD_TYPE=Debug, or a build of your own).
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" -DNIGHTMARK_SANITIZE="$SANITIZE" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DNM_WEB_BUILD_DIR="$ROOT/build-web" >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
# The web client: its toolchain and libraries (cached after the first run), its build, and the
# browser test's node modules; ctest then plays it in headless Chromium.
NM_WEB_PREFIX="$(scripts/setup-web.sh)"
export NM_WEB_PREFIX
cmake --preset web -DNM_HOST_BUILD_DIR="$(cd "$BUILD_DIR" && pwd)" -DNM_WEB_PREFIX="$NM_WEB_PREFIX" >/dev/null
cmake --build build-web -j"$(nproc)"
(cd tests/web && npm ci --no-audit --no-fund --silent)
# The PostgreSQL suites run when NIGHTMARK_TEST_PG is set. As root (CI) the database must come
# up, so those suites never go silently unrun there.
if "$ROOT/scripts/test-services.sh" start; then
  export NIGHTMARK_TEST_PG="$("$ROOT/scripts/test-services.sh" url)"
elif [ "$(id -u)" -eq 0 ]; then
  echo "test.sh: PostgreSQL did not start" >&2
  exit 1
else
  echo "test.sh: PostgreSQL unavailable; its test cases are skipped" >&2
fi
trap '"$ROOT/scripts/test-services.sh" stop || true' EXIT
cd "$BUILD_DIR"
ctest --output-on-failure -j"$(nproc)" --timeout 600
# The route bot's coverage of the sample story.
if [ -f botplay/report.txt ]; then
  echo "Route bot (nightmark-pack botplay gamedata):"
  cat botplay/report.txt
fi
