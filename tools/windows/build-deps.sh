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
case "$ARCH" in
  x86_64) MINGW_PKG=g++-mingw-w64-x86-64-posix; MPG123_CPU=x86-64 ;;
  i686) MINGW_PKG=g++-mingw-w64-i686-posix; MPG123_CPU=x86 ;;
  *) echo "ARCH must be x86_64 or i686, not '$ARCH'" >&2; exit 2 ;;
esac
HOST=$ARCH-w64-mingw32
mkdir -p "$2" "$3"
DEPS=$(cd "$2" && pwd)
SOURCES=$(cd "$3" && pwd)
TOOLCHAIN=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../cmake" && pwd)/mingw-w64-$ARCH.cmake
JOBS=2
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

# Order matters: libpng needs zlib.
ALL_LIBS=(zlib libpng libjpeg-turbo mpg123)
declare -A SRCPKG=([zlib]=zlib [libpng]=libpng1.6 [libjpeg-turbo]=libjpeg-turbo [mpg123]=mpg123)

# Autotools and pkg-config must see only the target's libraries, never the host's.
export CC=$HOST-gcc-posix CXX=$HOST-g++-posix AR=$HOST-ar RANLIB=$HOST-ranlib
export PKG_CONFIG=pkg-config PKG_CONFIG_LIBDIR=$DEPS/lib/pkgconfig
unset PKG_CONFIG_PATH PKG_CONFIG_SYSROOT_DIR CFLAGS CXXFLAGS CPPFLAGS LDFLAGS LIBS

mkdir -p "$DEPS/logs" "$DEPS/stamps"

# Host tools, installed only when something has to be built.
ensure_tools() {
  local p missing=()
  for p in "$MINGW_PKG" binutils-mingw-w64-${ARCH/_/-} make cmake pkg-config nasm tar bzip2 xz-utils gzip; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
}

# apt-get source needs deb-src entries; mirror the binary Debian entries.
ensure_deb_src() {
  if ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed -E 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
        $SUDO tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
    elif [ -f /etc/apt/sources.list ] && grep -q '^deb ' /etc/apt/sources.list; then
      sed -n 's/^deb /deb-src /p' /etc/apt/sources.list |
        $SUDO tee /etc/apt/sources.list.d/debian-src.list >/dev/null
    else
      echo "no Debian apt source found to mirror as deb-src" >&2
      return 1
    fi
    $SUDO apt-get update -qq
  elif [ -z "$(apt-cache showsrc zlib 2>/dev/null)" ]; then
    $SUDO apt-get update -qq
  fi
}

# Upstream tarball of a source package, once fetched and checked: SOURCES_DIR
# keeps its name in <package>.orig.
orig_tarball() {
  [ -f "$SOURCES/$1.orig" ] && echo "$SOURCES/$(cat "$SOURCES/$1.orig")"
  return 0
}

# Fetches one package's upstream tarball. The mirror may lack some files of
# the newest (security) upload, so older versions of the release are tried
# too; their .orig is usually the same. apt-get's exit status is not trusted
# (a missing .asc fails it although the tarball arrived): the SHA256 decides.
fetch_orig() {
  local pkg=$1 spec uris line name sum
  for spec in "$pkg" $(apt-cache showsrc "$pkg" | awk -v p="$pkg" '/^Version:/ {print p "=" $2}' | sort -u -r -V); do
    uris=$(cd "$SOURCES" && apt-get source --print-uris --download-only "$spec" 2>&1) || true
    # apt leaves out a file it already holds and has checked.
    name=$(echo "$uris" | sed -n "s/^Skipping already downloaded file '\(.*\.orig\.tar\.[a-z0-9]*\)'$/\1/p" | head -n 1)
    if [ -n "$name" ]; then
      echo "$name" >"$SOURCES/$pkg.orig"
      return 0
    fi
    line=$(echo "$uris" | awk '$2 ~ /\.orig\.tar\.(gz|bz2|xz)$/ {print $2, $4; exit}')
    [ -n "$line" ] || continue
    name=${line%% *}
    sum=${line#* SHA256:}
    if ! echo "$sum  $SOURCES/$name" | sha256sum -c --status 2>/dev/null; then
      (cd "$SOURCES" && apt-get source --download-only "$spec") || true
    fi
    if echo "$sum  $SOURCES/$name" | sha256sum -c --status 2>/dev/null; then
      echo "$name" >"$SOURCES/$pkg.orig"
      return 0
    fi
  done
  echo "could not fetch the upstream tarball of $pkg" >&2
  return 1
}

# Fetches the missing tarballs once; a lock keeps two targets built at the
# same time from downloading into SOURCES_DIR together.
ensure_sources() {
  local lib pkg
  exec 9>"$SOURCES/.lock"
  flock 9
  for lib in "${ALL_LIBS[@]}"; do
    pkg=${SRCPKG[$lib]}
    [ -n "$(orig_tarball "$pkg")" ] && [ -f "$(orig_tarball "$pkg")" ] && continue
    ensure_deb_src
    fetch_orig "$pkg"
  done
  exec 9>&-
}

unpack() {
  local tarball
  tarball=$(orig_tarball "${SRCPKG[$1]}")
  echo "unpacking $tarball"
  rm -rf "$DEPS/build/$1"
  mkdir -p "$DEPS/build/$1"
  tar -xf "$tarball" -C "$DEPS/build/$1" --strip-components=1
  cd "$DEPS/build/$1"
}

build_zlib() {
  unpack zlib
  # Debian's repacked tarball has no win32/; configure knows mingw from CHOST.
  CHOST="$HOST" ./configure --static --prefix="$DEPS"
  make -j"$JOBS" libz.a
  make install
}

build_libpng() {
  unpack libpng
  ./configure --host="$HOST" --prefix="$DEPS" --enable-static --disable-shared --disable-tools \
    CPPFLAGS="-I$DEPS/include" LDFLAGS="-L$DEPS/lib"
  make -j"$JOBS" install
}

build_libjpeg-turbo() {
  unpack libjpeg-turbo
  cmake -S . -B _build -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DQUENZAL_WINDOWS_DEPS="$DEPS" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$DEPS" \
    -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_INSTALL_INCLUDEDIR=include \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON -DREQUIRE_SIMD=ON
  cmake --build _build -j "$JOBS"
  cmake --install _build
}

build_mpg123() {
  unpack mpg123
  ./configure --host="$HOST" --prefix="$DEPS" --enable-static --disable-shared \
    --disable-components --enable-libmpg123 --disable-modules --with-cpu="$MPG123_CPU"
  make -j"$JOBS" install
}

for lib in "${ALL_LIBS[@]}"; do
  stamp=$DEPS/stamps/$lib
  if [ -f "$stamp" ]; then
    echo "$lib: already built ($(cat "$stamp"))"
    continue
  fi
  log=$DEPS/logs/$lib.log
  start=$SECONDS
  set +e
  (
    set -e
    ensure_tools
    ensure_sources
    "build_$lib"
  ) >"$log" 2>&1
  rc=$?
  set -e
  if [ $rc -ne 0 ]; then
    echo "$lib: FAILED for $HOST, end of $log:" >&2
    tail -n 40 "$log" >&2
    exit 1
  fi
  basename "$(orig_tarball "${SRCPKG[$lib]}")" >"$stamp"
  rm -rf "$DEPS/build/$lib"
  echo "$lib: built ($(cat "$stamp"), $((SECONDS - start)) s)"
done
rmdir "$DEPS/build" 2>/dev/null || true
