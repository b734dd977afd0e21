#!/usr/bin/env bash
# Makes a release in dist/: the Linux archive (tools/build-linux.sh), the
# Windows zips (tools/build-windows.sh), the web bundle when
# tools/build-web.sh exists, and SHA256SUMS over all of them, so that
#   cd dist && sha256sum -c SHA256SUMS
# checks a download. Every archive carries the version of the source tree
# (cmake/version.cmake); all of them must carry the same one.
# Usage: tools/release.sh
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
mkdir -p dist
# Whatever the builds write into dist/ from now on belongs to this release.
since=$(mktemp)
trap 'rm -f "$since"' EXIT
sleep 1   # file times have a resolution of a second on some file systems

steps=""
step() {  # SCRIPT: runs it and notes its time
  local t=$SECONDS
  "$1"
  steps="$steps $(basename "$1" .sh) $((SECONDS - t)) s,"
}
step tools/build-linux.sh
step tools/build-windows.sh
if [ -x tools/build-web.sh ]; then
  step tools/build-web.sh
fi

version=$(cat build-linux/release/version.txt)
for t in win64 win32; do
  other=$(cat "build-windows/$t/version.txt")
  [ "$other" = "$version" ] || { echo "the $t build is version $other, the Linux one $version" >&2; exit 1; }
done
files=()
while IFS= read -r f; do files+=("$f"); done < <(cd dist && find . -maxdepth 1 -type f -newer "$since" ! -name SHA256SUMS -printf '%f\n' | sort)
for f in "quenzal-$version-linux-x86_64.tar.gz" "quenzal-$version-win64.zip" "quenzal-$version-win32.zip"; do
  [ -f "dist/$f" ] || { echo "dist/$f is missing" >&2; exit 1; }
done
(cd dist && sha256sum "${files[@]}" >SHA256SUMS && sha256sum -c --quiet SHA256SUMS)
echo "release $version in dist/ ($((SECONDS - started)) s:${steps%,}):"
(cd dist && for f in "${files[@]}" SHA256SUMS; do printf '  %-48s %8s KB\n' "$f" "$(du -k "$f" | cut -f1)"; done)
