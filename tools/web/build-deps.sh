#!/usr/bin/env bash
# Builds the static WebAssembly libjpeg-turbo the web build links, from this
# Debian release's source package, with Debian's emscripten (no SIMD: the
# WebAssembly build has none of libjpeg-turbo's assembly).
# Usage: tools/web/build-deps.sh DEPS_DIR SOURCES_DIR
#   DEPS_DIR     gets include/, lib/, logs/ and a stamp
#   SOURCES_DIR  Debian source packages, shared with the other builds
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 DEPS_DIR SOURCES_DIR" >&2
  exit 2
fi
# The tarballs, the tools and the build loop (build_all).
. "$(dirname "${BASH_SOURCE[0]}")/../debian-sources.sh"
set_folders "$1" "$2"
. "$(dirname "${BASH_SOURCE[0]}")/emscripten.sh"

ALL_LIBS=(libjpeg-turbo)
declare -A SRCPKG=([libjpeg-turbo]=libjpeg-turbo)
TOOLS=(emscripten cmake make tar gzip)

build_libjpeg-turbo() {
  unpack libjpeg-turbo
  # CMake's type-size checks misread under emscripten (a size_t of 9): wasm32 sizes given.
  emcmake cmake -S . -B _build -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$DEPS" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF \
    -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4
  cmake --build _build -j2 --target jpeg-static
  mkdir -p "$DEPS/include" "$DEPS/lib"
  cp jpeglib.h jmorecfg.h jerror.h _build/jconfig.h "$DEPS/include/"
  cp _build/libjpeg.a "$DEPS/lib/"
}

declare -A INSTALLED=(
  [libjpeg-turbo]="lib/libjpeg.a include/jpeglib.h include/jconfig.h include/jmorecfg.h include/jerror.h"
)

build_all "the web"
