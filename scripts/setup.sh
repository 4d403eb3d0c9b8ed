#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Quiet and quick when all are present.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config ccache
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  libcurl4-openssl-dev nlohmann-json3-dev libsimdjson-dev libutfcpp-dev libboost1.81-dev
  libcli11-dev  # every binary's command line
  libcpp-httplib-dev  # the tests' stand-in servers and clients and the load driver; the server uses Beast
  libsqlite3-dev libpq-dev libssl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-nanum fontconfig libfontconfig-dev
  libvorbis-dev libespeak-ng-dev espeak-ng espeak-ng-data
  postgresql tzdata curl
  clang libclang-rt-14-dev  # the fuzz targets (scripts/fuzz.sh): clang with its libFuzzer and sanitizer runtimes
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "setup: done"
