#!/usr/bin/env bash
# Builds the static WebAssembly libjpeg-turbo the web build links, from this
# Debian release's source package, with Debian's emscripten (no SIMD: the
# WebAssembly build has none of libjpeg-turbo's assembly).
# Usage: tools/web/build-deps.sh DEPS_DIR SOURCES_DIR
#   DEPS_DIR     gets include/, lib/, logs/ and a stamp
#   SOURCES_DIR  Debian source packages, shared with the Windows build
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 DEPS_DIR SOURCES_DIR" >&2
  exit 2
fi
mkdir -p "$1" "$2"
DEPS=$(cd "$1" && pwd)
SOURCES=$(cd "$2" && pwd)
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
. "$(dirname "${BASH_SOURCE[0]}")/../debian-sources.sh"
# Debian's emscripten loader looks for its node modules here.
export NODE_PATH=/usr/share/nodejs

stamp=$DEPS/stamps/libjpeg-turbo
if [ -f "$stamp" ]; then
  echo "libjpeg-turbo: already built ($(cat "$stamp"))"
  exit 0
fi
mkdir -p "$DEPS/logs" "$DEPS/stamps"
log=$DEPS/logs/libjpeg-turbo.log
start=$SECONDS
(
  set -e
  exec 9>"$SOURCES/.lock"
  flock 9
  tarball=$(orig_tarball libjpeg-turbo)
  if [ -z "$tarball" ] || [ ! -f "$tarball" ]; then
    ensure_deb_src
    fetch_orig libjpeg-turbo
    tarball=$(orig_tarball libjpeg-turbo)
  fi
  exec 9>&-
  rm -rf "$DEPS/build"
  mkdir -p "$DEPS/build"
  tar -xf "$tarball" -C "$DEPS/build" --strip-components=1
  cd "$DEPS/build"
  # CMake's type-size checks misread under emscripten (a size_t of 9): wasm32 sizes given.
  emcmake cmake -S . -B _build -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$DEPS" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF \
    -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4
  cmake --build _build -j2 --target jpeg-static
  mkdir -p "$DEPS/include" "$DEPS/lib"
  cp jpeglib.h jmorecfg.h jerror.h _build/jconfig.h "$DEPS/include/"
  cp _build/libjpeg.a "$DEPS/lib/"
) >"$log" 2>&1 || {
  echo "libjpeg-turbo: FAILED for the web, end of $log:" >&2
  tail -n 40 "$log" >&2
  exit 1
}
basename "$(orig_tarball libjpeg-turbo)" >"$stamp"
rm -rf "$DEPS/build"
echo "libjpeg-turbo: built ($(cat "$stamp"), $((SECONDS - start)) s)"
