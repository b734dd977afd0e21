#!/usr/bin/env bash
# The web bundle (tools/build-web.sh) in headless Chromium (tests/web/test_web.js):
# stills against the Linux renderer's frames of the same moments (the golden
# tolerance per region: SwiftShader's rounding differs from llvmpipe's by at
# most 2 of 255 here), the show started, paused, moved on and ended by its
# keys, a missing data file's fatal text (the desktop's own), a quiet console.
# Usage: tests/test_web.sh [build dir], from the project root.
set -uo pipefail
ROOT=$(pwd)
BUILD=$(cd "${1:-build}" && pwd)
WEB=$ROOT/dist/quenzal-web
fail() { echo "FAIL: $*"; exit 1; }
[ -f "$WEB/quenzal.wasm" ] || fail "no web bundle in dist/quenzal-web (tools/build-web.sh)"
[ -d "$ROOT/tests/web/node_modules/puppeteer-core" ] || fail "no puppeteer-core in tests/web (tools/install-deps.sh)"
[ -x /usr/bin/chromium ] || fail "no Chromium (tools/install-deps.sh)"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
. "$ROOT/tests/support/frames.sh"
export LP_NUM_THREADS=2

# The Linux renderer's frames of the golden moments.
MOMENTS=$(golden_moments)
mkdir -p "$TMP/linux" "$TMP/web"
render_moments "$BUILD/quenzal-render" "$TMP/linux" "$MOMENTS" || fail "the Linux renderer failed"

# What the desktop says when a data file is missing, and a bundle without it.
MISSING=suf.jpg
mkdir -p "$TMP/desktop"
cp -r "$ROOT/data" "$TMP/desktop/"
rm "$TMP/desktop/data/$MISSING"
expected=$(cd "$TMP/desktop" && env -u DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  "$BUILD/quenzal-render" --size 320x180 --time 1 --out "$TMP/none.png" 2>&1 >/dev/null | grep '^DRUX error' | head -n 1)
[ -n "$expected" ] || fail "the desktop renderer gave no fatal text without data/$MISSING"
cp -r "$WEB" "$TMP/missing"
rm "$TMP/missing/data/$MISSING"

node "$ROOT/tests/web/test_web.js" "$WEB" "$TMP/missing" "$expected" "$TMP/web" $MOMENTS
status=$?

failed=0
for t in $MOMENTS; do
  if [ -f "$TMP/web/$t.rgba" ]; then
    convert -size 320x180 -depth 8 "rgba:$TMP/web/$t.rgba" -flip "$TMP/web/$t.png"
    compare_frames "still $t against the Linux renderer" "$TMP/linux/$t.png" "$TMP/web/$t.png" || failed=1
  fi
done
[ $status -eq 0 ] && [ $failed -eq 0 ] || fail "the web page"
echo PASS
