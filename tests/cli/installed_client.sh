#!/bin/sh
# The client installed into a fresh prefix runs from what it installed: its resources and the
# sample content it serves come from PREFIX/share/nightmark, not from the build tree.
#   installed_client.sh CMAKE BUILD_DIR PREFIX INPUT_SCRIPT
set -eu
cmake="$1" build="$2" prefix="$3" script="$4"
rm -rf "$prefix"
for component in client content; do "$cmake" --install "$build" --prefix "$prefix" --component "$component" >/dev/null; done
unset NIGHTMARK_RESOURCES NIGHTMARK_GENERATED_RESOURCES
cd "$prefix"
"$prefix/bin/nightmark" --headless --data-dir "$prefix/data" --screenshot-dir "$prefix/shots" --input-script "$script"
# Without the installed start scene the client stops and names the folder it read.
rm -rf "$prefix/share/nightmark/resources/Scenes"
if out=$("$prefix/bin/nightmark" --headless --frames 1 --data-dir "$prefix/data" 2>&1); then
  echo "the client started without its installed start scene"
  exit 1
fi
echo "$out" | grep -F "the start scene is missing from $prefix/share/nightmark/resources" || { echo "$out"; exit 1; }
rm -rf "$prefix"
