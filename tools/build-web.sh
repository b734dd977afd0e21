#!/usr/bin/env bash
# Builds the show for the web with Debian's emscripten and makes
# dist/quenzal-web/ (index.html, page.js, quenzal.js, quenzal.wasm, data/,
# files.json) and dist/quenzal-VERSION-web.zip, which holds that folder.
# Any static server can serve it: python3 -m http.server -d dist/quenzal-web
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
OUT=build-web
. tools/web/emscripten.sh

# The music tables come from the build machine's analyzer: build/ is
# configured as tools/build.sh does it, and only the analyzer is built.
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
fi
cmake --build build -j2 --target analyze
tools/web/build-deps.sh "$OUT/deps" build-windows/sources

if [ ! -f "$OUT/quenzal/CMakeCache.txt" ]; then
  emcmake cmake -S . -B "$OUT/quenzal" -DCMAKE_BUILD_TYPE=Release -DQUENZAL_ANALYZE="$ROOT/build/tools/analyze" \
    -DJPEG_INCLUDE_DIR="$ROOT/$OUT/deps/include" -DJPEG_LIBRARY="$ROOT/$OUT/deps/lib/libjpeg.a" >"$OUT/configure.log" 2>&1 ||
    { tail -n 30 "$OUT/configure.log"; exit 1; }
fi
cmake --build "$OUT/quenzal" -j2 --target quenzal >"$OUT/build.log" 2>&1 || { grep -E "error" "$OUT/build.log" | head -20; tail -n 20 "$OUT/build.log"; exit 1; }
grep -E "warning:" "$OUT/build.log" || true

# The bundle: the page, the program and the data files with their list.
stage=dist/quenzal-web
rm -rf "$stage"
mkdir -p "$stage/data"
version=$(cat "$OUT/quenzal/version.txt")
sed "s/@VERSION@/$version/" apps/web/page/index.html >"$stage/index.html"
cp apps/web/page/page.js "$OUT/quenzal/quenzal.js" "$OUT/quenzal/quenzal.wasm" "$stage/"
cp data/* "$stage/data/"
python3 - "$stage" <<'PY'
import json, os, sys
stage = sys.argv[1]
files = sorted(os.listdir(os.path.join(stage, "data")))
with open(os.path.join(stage, "files.json"), "w") as f:
    json.dump([{"name": n, "size": os.path.getsize(os.path.join(stage, "data", n))} for n in files], f, indent=0)
PY
# One bundle in dist/ at a time: an older version's zip goes.
rm -f dist/quenzal-*-web.zip
zip=dist/quenzal-$version-web.zip
(cd dist && cmake -E tar cf "$(basename "$zip")" --format=zip quenzal-web)
echo "dist/quenzal-web: $(du -sk "$stage" | cut -f1) KB; $zip: $(du -k "$zip" | cut -f1) KB"
