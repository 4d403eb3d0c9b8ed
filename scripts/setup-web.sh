#!/usr/bin/env bash
# Installs the web toolchain and builds the SDL2 family for emscripten from Debian's sources,
# once, into a cache outside the work tree keyed by the versions. Prints the cache folder (the
# prefix the web build links from). Quick when the cache is complete.
#   NIGHTMARK_WEB_CACHE  where the cache lives (default /var/cache/nightmark-web as root,
#                        else $XDG_CACHE_HOME/nightmark-web)
set -euo pipefail

PACKAGES=(emscripten chromium python3-fonttools dpkg-dev)
SOURCES=(zlib libpng1.6 freetype libsdl2 libsdl2-ttf libsdl2-image libsdl2-mixer)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
log() { echo "setup-web: $*" >&2; }

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
updated=0
if [ ${#missing[@]} -gt 0 ]; then
  log "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  updated=1
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The sources come from the same archive as the binaries: add a deb-src entry when none exists.
has_src() { apt-cache showsrc --only-source libsdl2 2>/dev/null | grep -q '^Version:'; }
if ! has_src; then
  list=/etc/apt/sources.list.d/nightmark-web-src.sources
  if [ ! -f "$list" ]; then
    log "adding a deb-src entry for bookworm main"
    $SUDO tee "$list" >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  fi
  $SUDO apt-get update -qq
  updated=1
fi

src_version() {
  apt-cache showsrc --only-source "$1" 2>/dev/null | awk '/^Version:/ { print $2 }' | sort -V | tail -1
}
emver="$(dpkg-query -W -f='${Version}' emscripten)"
# The recipe below is part of the key: a changed build rebuilds.
key="emscripten-$emver recipe-$(sha256sum "$0" | cut -c1-12)"
for s in "${SOURCES[@]}"; do key="$key $s-$(src_version "$s")"; done
hash="$(echo "$key" | sha256sum | cut -c1-16)"

if [ -z "${NIGHTMARK_WEB_CACHE:-}" ]; then
  if [ "$(id -u)" -eq 0 ]; then NIGHTMARK_WEB_CACHE=/var/cache/nightmark-web
  else NIGHTMARK_WEB_CACHE="${XDG_CACHE_HOME:-$HOME/.cache}/nightmark-web"; fi
fi
PREFIX="$NIGHTMARK_WEB_CACHE/$hash"
if [ -f "$PREFIX/.complete" ]; then
  echo "$PREFIX"
  exit 0
fi

log "building the SDL2 family for emscripten into $PREFIX (once)"
rm -rf "$PREFIX"
mkdir -p "$PREFIX"
echo "$key" >"$PREFIX/versions.txt"
WORK="$(mktemp -d "$NIGHTMARK_WEB_CACHE/build.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

# The system emscripten cache is read-only and frozen: build in a private copy.
export EM_CACHE="$PREFIX/em-cache"
cp -a /usr/share/emscripten/cache "$EM_CACHE"
chmod -R u+w "$EM_CACHE"
export EM_FROZEN_CACHE=0

JOBS="${NIGHTMARK_WEB_JOBS:-$(nproc)}"
cd "$WORK"
for s in "${SOURCES[@]}"; do
  apt-get source -qq --only-source "$s" >/dev/null 2>&1 || apt-get source -qq --only-source "$s" >/dev/null
done
srcdir() { find "$WORK" -maxdepth 1 -mindepth 1 -type d -name "$1" | head -1; }

CM=(emcmake cmake -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX"
    -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DBUILD_SHARED_LIBS=OFF
    -DCMAKE_POLICY_DEFAULT_CMP0074=NEW)
cmake_build() {  # name source-dir options...
  local name="$1" dir="$2"
  shift 2
  log "  $name"
  "${CM[@]}" -S "$dir" -B "$WORK/b-$name" "$@" >"$WORK/$name.log" 2>&1 ||
    { cat "$WORK/$name.log" >&2; exit 1; }
  cmake --build "$WORK/b-$name" -j"$JOBS" >>"$WORK/$name.log" 2>&1 &&
    cmake --install "$WORK/b-$name" >>"$WORK/$name.log" 2>&1 ||
    { tail -50 "$WORK/$name.log" >&2; exit 1; }
}

# zlib's CMake needs a file the dfsg tarball strips; its configure works.
log "  zlib"
(cd "$(srcdir 'zlib-*')" && emconfigure ./configure --static --prefix="$PREFIX" &&
  emmake make -j"$JOBS" libz.a && emmake make install) >"$WORK/zlib.log" 2>&1 ||
  { tail -50 "$WORK/zlib.log" >&2; exit 1; }
ZLIB=(-DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include")

cmake_build libpng "$(srcdir 'libpng1.6-*')" "${ZLIB[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
  -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_BUILD_ZLIB=OFF -DM_LIBRARY=
cmake_build freetype "$(srcdir 'freetype-*')" "${ZLIB[@]}" -DFT_REQUIRE_ZLIB=ON \
  -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
cmake_build sdl2 "$(srcdir 'libsdl2-2*')" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
SDL=(-DSDL2_DIR="$PREFIX/lib/cmake/SDL2")
cmake_build sdl2-ttf "$(srcdir 'libsdl2-ttf-*')" "${SDL[@]}" "${ZLIB[@]}" -DSDL2TTF_VENDORED=OFF \
  -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF -DFREETYPE_LIBRARY="$PREFIX/lib/libfreetype.a" \
  -DFREETYPE_INCLUDE_DIRS="$PREFIX/include/freetype2"
cmake_build sdl2-image "$(srcdir 'libsdl2-image-*')" "${SDL[@]}" "${ZLIB[@]}" \
  -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_PNG_SHARED=OFF -DSDL2IMAGE_JPG=OFF \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF -DPNG_LIBRARY="$PREFIX/lib/libpng16.a" \
  -DPNG_PNG_INCLUDE_DIR="$PREFIX/include"
cmake_build sdl2-mixer "$(srcdir 'libsdl2-mixer-*')" "${SDL[@]}" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF \
  -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_CMD=OFF

touch "$PREFIX/.complete"
log "done"
echo "$PREFIX"
