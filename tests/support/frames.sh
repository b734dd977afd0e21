# Comparing rendered frames by mean colour over an 8 x 4 grid of regions and
# over the whole picture (sourced by the frame tests). The tolerance absorbs
# the film grain and the occlusion noise (both random per frame) but not a
# missing layer, a wrong colour or a black frame.
FRAME_REGION_TOL=${GOLDEN_REGION_TOL:-10}   # per region and channel, of 255
FRAME_MEAN_TOL=${GOLDEN_MEAN_TOL:-5}        # whole picture, per channel

# The golden moments (demo times), from the project root.
golden_moments() { grep -v '^#' tests/golden/moments.txt; }

# Frames of the demo times MOMENTS (space-separated) by a desktop
# renderer, headless, at 320 x 180: OUT/T.png for each.
render_moments() {  # RENDERER OUT MOMENTS [OPTIONS...]
  local renderer=$1 out=$2 moments=$3
  shift 3
  env -u DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 \
    "$renderer" --size 320x180 "$@" --times "$(echo $moments | tr ' ' ',')" --out "$out" >/dev/null
}

# Mean colour of each region: r g b per line, regions row by row.
frame_regions() { convert "$1" -filter Box -resize '8x4!' -depth 8 txt:- | sed -n 's/.*: (\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'; }
frame_whole() { convert "$1" -filter Box -resize '1x1!' -depth 8 txt:- | sed -n 's/.*: (\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'; }

# Largest channel difference between two lists of "r g b" lines.
largest_difference() {
  paste <("$1" "$2") <("$1" "$3") | awk '
    { for (c = 1; c <= 3; c++) { d = $c - $(c + 3); if (d < 0) d = -d; if (d > m) m = d } }
    END { print m + 0 }'
}

# Compares GOT with REF; prints a verdict line starting with "ok" or "FAIL"
# and returns 1 when outside the tolerance.
compare_frames() {  # NAME REF GOT
  local worst mean
  worst=$(largest_difference frame_regions "$2" "$3")
  mean=$(largest_difference frame_whole "$2" "$3")
  if [ "$worst" -gt "$FRAME_REGION_TOL" ] || [ "$mean" -gt "$FRAME_MEAN_TOL" ]; then
    echo "FAIL $1: region difference $worst (tolerance $FRAME_REGION_TOL), mean difference $mean (tolerance $FRAME_MEAN_TOL)"
    return 1
  fi
  echo "ok   $1: region difference $worst, mean difference $mean"
}
