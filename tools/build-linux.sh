#!/usr/bin/env bash
# Builds the Linux release archive dist/quenzal-VERSION-linux-x86_64.tar.gz:
# a folder "quenzal" with quenzal, quenzal-render, lib/quenzal-gtk.so (GTK's
# setup dialog, used where GTK is installed), data/ and readme.txt. SDL2,
# libmpg123, libjpeg, libpng, GLU and the C++ runtime are linked in
# (cmake/linux-release.cmake): the programs need only glibc, libgcc_s and
# libGL (tools/linux/check-needs.sh), so they start on a bare desktop.
# Builds in build-linux/: the static libraries (deps/, built once, sources
# in sources/) and the programs (release/).
# Usage: tools/build-linux.sh
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
OUT=build-linux
ARCHIVE_KIND=linux-x86_64
tools/install-deps.sh run
tools/linux/build-deps.sh "$OUT/deps" "$OUT/sources"

echo "== linux-x86_64"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if [ ! -f "$OUT/release/CMakeCache.txt" ]; then
  cmake -S . -B "$OUT/release" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/linux-release.cmake" \
    -DQUENZAL_LINUX_DEPS="$ROOT/$OUT/deps" >"$log" 2>&1 || { tail -n 40 "$log"; exit 1; }
fi
# Only what goes into the archive (the tests are built by ./test.sh in build/).
if ! cmake --build "$OUT/release" -j2 --target quenzal quenzal-render quenzal-gtk >"$log" 2>&1; then
  grep -E 'warning|error|Error' "$log" | grep -v '^--' || tail -n 40 "$log"
  exit 1
fi
grep -E 'warning' "$log" | grep -v '^--' || true
B=$OUT/release
tools/linux/check-needs.sh "$B/quenzal" "$B/quenzal-render"
version=$(cat "$B/version.txt")
glibc=$(tools/linux/check-needs.sh --glibc "$B/quenzal" "$B/quenzal-render" "$B/lib/quenzal-gtk.so")

# The archive: stripped programs, the module, the run-time files, the readme.
stage=$OUT/stage
rm -rf "$stage"
mkdir -p "$stage/quenzal/data" "$stage/quenzal/lib"
strip -o "$stage/quenzal/quenzal" "$B/quenzal"
strip -o "$stage/quenzal/quenzal-render" "$B/quenzal-render"
strip --strip-unneeded -o "$stage/quenzal/lib/quenzal-gtk.so" "$B/lib/quenzal-gtk.so"
cp data/* "$stage/quenzal/data/"
sed -e "s/@VERSION@/$version/g" -e "s/@GLIBC@/$glibc/g" tools/linux/readme.txt >"$stage/quenzal/readme.txt"
mkdir -p dist
rm -f dist/quenzal-*-"$ARCHIVE_KIND".tar.gz
archive=dist/quenzal-$version-$ARCHIVE_KIND.tar.gz
# The same files give the same archive: fixed order, owner and time (the commit's).
stamp=$(git log -1 --format=%ct 2>/dev/null || echo 0)
tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$stamp" -C "$stage" -cf - quenzal | gzip -9n >"$archive"
echo "$archive: $(du -k "$archive" | cut -f1) KB (glibc $glibc or newer)"
