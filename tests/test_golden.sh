#!/usr/bin/env bash
# Golden frames: renders the moments of tests/golden/moments.txt at 320 x 180
# with quenzal-render and compares each with its reference PNG by mean
# colour over an 8 x 4 grid of regions and over the whole picture. The
# tolerance absorbs the film grain and the occlusion noise (both random per
# frame) but not a missing layer, a wrong colour or a black frame.
# Usage: tests/test_golden.sh BUILD_DIR (run from the project root).
# References: tools/update-goldens.sh.
set -euo pipefail
build=${1:-build}
render="$build/quenzal-render"
golden=tests/golden
region_tol=${GOLDEN_REGION_TOL:-10}   # per region and channel, of 255
mean_tol=${GOLDEN_MEAN_TOL:-5}        # whole picture, per channel

[ -x "$render" ] || { echo "missing $render"; exit 1; }
command -v convert >/dev/null || { echo "ImageMagick convert is needed"; exit 1; }
moments=$(grep -v '^#' "$golden/moments.txt")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2
unset DISPLAY
"$render" --size 320x180 --aspect 16:9 --times "$(echo $moments | tr ' ' ',')" --out "$out" >/dev/null

# Mean colour of each region: r g b per line, regions row by row.
regions() { convert "$1" -filter Box -resize '8x4!' -depth 8 txt:- | sed -n 's/.*: (\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'; }
whole() { convert "$1" -filter Box -resize '1x1!' -depth 8 txt:- | sed -n 's/.*: (\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'; }

failed=0
for t in $moments; do
  ref="$golden/$t.png"
  got="$out/$t.png"
  if [ ! -f "$ref" ]; then echo "FAIL $t: no reference $ref"; failed=1; continue; fi
  if [ ! -f "$got" ]; then echo "FAIL $t: nothing rendered"; failed=1; continue; fi
  size=$(identify -format '%wx%h' "$got")
  if [ "$size" != 320x180 ]; then echo "FAIL $t: size $size"; failed=1; continue; fi
  worst=$(paste <(regions "$ref") <(regions "$got") | awk '
    { for (c = 1; c <= 3; c++) { d = $c - $(c + 3); if (d < 0) d = -d; if (d > m) m = d } }
    END { print m + 0 }')
  mean=$(paste <(whole "$ref") <(whole "$got") | awk '
    { for (c = 1; c <= 3; c++) { d = $c - $(c + 3); if (d < 0) d = -d; if (d > m) m = d } }
    END { print m + 0 }')
  if [ "$worst" -gt "$region_tol" ] || [ "$mean" -gt "$mean_tol" ]; then
    echo "FAIL $t: region difference $worst (tolerance $region_tol), mean difference $mean (tolerance $mean_tol)"
    failed=1
  else
    echo "ok   $t: region difference $worst, mean difference $mean"
  fi
done
exit $failed
