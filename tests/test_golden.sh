#!/usr/bin/env bash
# Golden frames: renders the moments of tests/golden/moments.txt at 320 x 180
# with quenzal-render and compares each with its reference PNG by mean
# colour over regions (tests/support/frames.sh).
# Usage: tests/test_golden.sh BUILD_DIR (run from the project root).
# References: tools/update-goldens.sh.
set -euo pipefail
build=${1:-build}
render="$build/quenzal-render"
golden=tests/golden
. tests/support/frames.sh

[ -x "$render" ] || { echo "missing $render"; exit 1; }
command -v convert >/dev/null || { echo "ImageMagick convert is needed"; exit 1; }
moments=$(golden_moments)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

render_moments "$render" "$out" "$moments" --aspect 16:9

failed=0
for t in $moments; do
  ref="$golden/$t.png"
  got="$out/$t.png"
  if [ ! -f "$ref" ]; then echo "FAIL $t: no reference $ref"; failed=1; continue; fi
  if [ ! -f "$got" ]; then echo "FAIL $t: nothing rendered"; failed=1; continue; fi
  size=$(identify -format '%wx%h' "$got")
  if [ "$size" != 320x180 ]; then echo "FAIL $t: size $size"; failed=1; continue; fi
  compare_frames "$t" "$ref" "$got" || failed=1
done
exit $failed
