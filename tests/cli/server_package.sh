#!/bin/sh
# The server's .deb holds the server and the sample content, and names its library packages.
#   server_package.sh CPACK BUILD_DIR OUT_DIR
set -eu
cpack="$1" build="$2" out="$3"
rm -rf "$out"
"$cpack" --config "$build/CPackConfig.cmake" -B "$out" >/dev/null
deb=$(ls "$out"/nightmark-server_*.deb)
dpkg-deb -c "$deb" >"$out/files"
grep -q ' ./usr/bin/nightmark-server$' "$out/files"
grep -q ' ./usr/share/nightmark/content/AOS/1/BundleData.json$' "$out/files"
dpkg-deb -f "$deb" Depends | grep -q libpq5
rm -rf "$out"
