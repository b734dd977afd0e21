#!/usr/bin/env bash
# Cross-builds the Windows programs with mingw-w64 and packs the release
# archives: dist/quenzal-VERSION-win64.zip (64-bit) and
# dist/quenzal-VERSION-win32.zip (32-bit), each a folder "quenzal" with
# quenzal.exe, quenzal-render.exe, data/ and readme.txt; VERSION is the
# build's (cmake/version.cmake). Everything is linked statically: the
# programs need only DLLs that ship with Windows.
# Usage: tools/build-windows.sh [win64] [win32]   (default: both)
# Builds in build-windows/: the libraries (deps-*, built once), the
# programs (win64/, win32/); the native build/ runs the music analysis.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
OUT=build-windows
tools/install-deps.sh windows
# The music tables are computed on this machine by the native analyzer.
tools/build.sh build >/dev/null || tools/build.sh build
mkdir -p dist
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(win64 win32)
for target in "${targets[@]}"; do
  case $target in
    win64) arch=x86_64 ;;
    win32) arch=i686 ;;
    *) echo "unknown target $target (win64 or win32)"; exit 2 ;;
  esac
  echo "== $target"
  tools/windows/build-deps.sh "$arch" "$OUT/deps-$target" "$OUT/sources"
  tools/build.sh "$OUT/$target" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-$arch.cmake" \
    -DQUENZAL_WINDOWS_DEPS="$ROOT/$OUT/deps-$target" -DQUENZAL_ANALYZE="$ROOT/build/tools/analyze" \
    -DQUENZAL_EDITOR=ON
  # quenzal-edit.exe (the editing build) is built and checked, not packed.
  tools/windows/check-imports.sh "$OUT/$target/quenzal.exe" "$OUT/$target/quenzal-render.exe" \
    "$OUT/$target/quenzal-edit.exe"

  # The archive: stripped programs, the run-time files, the readme with
  # the version and Windows line ends. An older version's archive goes.
  version=$(cat "$OUT/$target/version.txt")
  stage="$OUT/stage-$target"
  rm -rf "$stage"
  mkdir -p "$stage/quenzal/data"
  for exe in quenzal.exe quenzal-render.exe; do
    "$arch-w64-mingw32-strip" -o "$stage/quenzal/$exe" "$OUT/$target/$exe"
  done
  cp data/* "$stage/quenzal/data/"
  sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' tools/windows/readme.txt >"$stage/quenzal/readme.txt"
  rm -f dist/quenzal-*-"$target".zip
  zip="dist/quenzal-$version-$target.zip"
  (cd "$stage" && cmake -E tar cf "$ROOT/$zip" --format=zip quenzal)
  echo "$zip: $(du -k "$zip" | cut -f1) KB"
done
