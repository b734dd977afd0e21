#!/usr/bin/env bash
# Builds static Windows libraries (zlib, libpng, libjpeg-turbo, libmpg123) for one
# mingw-w64 target from this Debian release's source packages.
# Usage: tools/windows/build-deps.sh x86_64|i686 DEPS_DIR SOURCES_DIR
#   DEPS_DIR     gets include/, lib/, lib/pkgconfig/, logs/ and one stamp per library
#   SOURCES_DIR  Debian source packages, downloaded once and shared by both targets
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 x86_64|i686 DEPS_DIR SOURCES_DIR" >&2
  exit 2
fi
ARCH=$1
# mpg123's x86-64 and x86 choices pick the best decoder at run time (SSE, AVX ...).
case "$ARCH" in
  x86_64) MINGW_PKG=g++-mingw-w64-x86-64-posix; MPG123_CPU=x86-64 ;;
  i686) MINGW_PKG=g++-mingw-w64-i686-posix; MPG123_CPU=x86 ;;
  *) echo "ARCH must be x86_64 or i686, not '$ARCH'" >&2; exit 2 ;;
esac
HOST=$ARCH-w64-mingw32
# The tarballs, the tools and the build loop (build_all).
. "$(dirname "${BASH_SOURCE[0]}")/../debian-sources.sh"
set_folders "$2" "$3"
TOOLCHAIN=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../cmake" && pwd)/mingw-w64-$ARCH.cmake
JOBS=2

# Order matters: libpng needs zlib.
ALL_LIBS=(zlib libpng libjpeg-turbo mpg123)
declare -A SRCPKG=([zlib]=zlib [libpng]=libpng1.6 [libjpeg-turbo]=libjpeg-turbo [mpg123]=mpg123)

# Autotools and pkg-config must see only the target's libraries, never the host's.
export CC=$HOST-gcc-posix CXX=$HOST-g++-posix AR=$HOST-ar RANLIB=$HOST-ranlib
export PKG_CONFIG=pkg-config PKG_CONFIG_LIBDIR=$DEPS/lib/pkgconfig
unset PKG_CONFIG_PATH PKG_CONFIG_SYSROOT_DIR CFLAGS CXXFLAGS CPPFLAGS LDFLAGS LIBS

# Host tools, installed only when something has to be built.
TOOLS=("$MINGW_PKG" "binutils-mingw-w64-${ARCH/_/-}" make cmake pkg-config nasm tar bzip2 xz-utils gzip)

build_zlib() {
  unpack zlib
  # Debian's repacked tarball has no win32/; configure knows mingw from CHOST.
  CHOST="$HOST" ./configure --static --prefix="$DEPS"
  make -j"$JOBS" libz.a
  make install
}

build_libpng() {
  unpack libpng
  ./configure --host="$HOST" --prefix="$DEPS" --enable-static --disable-shared \
    --disable-dependency-tracking CPPFLAGS="-I$DEPS/include" LDFLAGS="-L$DEPS/lib"
  # No configure switch for the tools in this version: leave them out here.
  make -j"$JOBS" install bin_PROGRAMS=
}

build_libjpeg-turbo() {
  unpack libjpeg-turbo
  # nasm (installed above) assembles the SIMD code for both targets.
  cmake -S . -B _build -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DQUENZAL_WINDOWS_DEPS="$DEPS" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$DEPS" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON -DREQUIRE_SIMD=ON
  cmake --build _build -j "$JOBS"
  cmake --install _build
}

build_mpg123() {
  unpack mpg123
  ./configure --host="$HOST" --prefix="$DEPS" --enable-static --disable-shared \
    --disable-dependency-tracking --disable-modules --with-audio=dummy --with-cpu="$MPG123_CPU"
  make_libmpg123
  check_mpg123_names
}

# The installed mpg123.h renames the off_t functions (mpg123_open_64 ...) only
# when the caller sets _FILE_OFFSET_BITS. A C++ program with default flags must
# link against the names the library exports; so must one asking for 64 bits.
check_mpg123_names() {
  cat >names.cpp <<'CPP'
#include <mpg123.h>
int main(int argc, char **argv)
{
    if (mpg123_init() != MPG123_OK) return 1;
    int err = 0;
    mpg123_handle *mh = mpg123_new(nullptr, &err);
    if (!mh) { mpg123_plain_strerror(err); return 1; }
    mpg123_param(mh, MPG123_FLAGS, MPG123_QUIET, 0.0);
    mpg123_format_none(mh);
    mpg123_format(mh, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (argc > 1 && mpg123_open(mh, argv[1]) == MPG123_OK) {
        unsigned char buf[4096];
        size_t done = 0;
        mpg123_scan(mh);
        off_t samples = mpg123_length(mh);
        mpg123_read(mh, buf, sizeof buf, &done);
        mpg123_close(mh);
        err = samples > 0 ? 0 : 1;
    }
    mpg123_delete(mh);
    mpg123_exit();
    return err;
}
CPP
  local flags libs
  read -ra libs <<<"$(pkg-config --static --libs libmpg123)"
  for flags in "" "-D_FILE_OFFSET_BITS=64"; do
    echo "linking mpg123 names check with flags '$flags'"
    "$CXX" ${flags:+"$flags"} -std=c++17 -I"$DEPS/include" names.cpp -o names.exe -static "${libs[@]}"
  done
}

declare -A INSTALLED=(
  [zlib]="lib/libz.a include/zlib.h include/zconf.h lib/pkgconfig/zlib.pc"
  [libpng]="lib/libpng16.a lib/libpng.a include/png.h include/libpng16/png.h lib/pkgconfig/libpng16.pc"
  [libjpeg-turbo]="lib/libjpeg.a include/jpeglib.h include/jconfig.h include/jmorecfg.h include/jerror.h lib/pkgconfig/libjpeg.pc"
  [mpg123]="lib/libmpg123.a include/mpg123.h include/fmt123.h lib/pkgconfig/libmpg123.pc"
)

build_all "$HOST"
