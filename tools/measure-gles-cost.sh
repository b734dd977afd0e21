#!/usr/bin/env bash
# What the GL layer costs the CPU: the whole timeline rendered by the
# desktop build (build/) and by the layer build (build-gles/) on Mesa's
# no-op driver (GALLIUM_NOOP=1: every call made, nothing drawn), so the
# frame is only the CPU's work.
#   1. Instructions per frame, counted by callgrind inside showDrawAt
#      (repeatable): median, 90th percentile, worst, both builds.
#   2. CPU time per frame from quenzal-render --bench (varies with the load).
# Usage: tools/measure-gles-cost.sh [FPS] [SIZE]   (default 2 frames a music second, 1280x720)
set -euo pipefail
cd "$(dirname "$0")/.."
fps=${1:-2}
size=${2:-1280x720}
command -v valgrind >/dev/null || { echo "valgrind is needed (apt-get install valgrind)"; exit 1; }
for b in build build-gles; do
  [ -x "$b/quenzal-render" ] || { echo "missing $b/quenzal-render"; exit 1; }
done
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 GALLIUM_NOOP=1
unset DISPLAY
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

frame='showDrawAt(float, double)'   # the frame's body (demo/show.cpp)
echo "instructions per frame (callgrind, inside showDrawAt), $size, $fps frames a music second:"
for b in build build-gles; do
  mkdir -p "$work/$b"
  valgrind --tool=callgrind --callgrind-out-file="$work/$b/f.%p" --toggle-collect="$frame" --dump-after="$frame" \
    "$b/quenzal-render" --size "$size" --from 0 --to 31.125 --fps "$fps" >/dev/null 2>&1
  # One dump per frame; the last file is the end of the run (nothing collected).
  grep -h '^totals:' "$work/$b"/f.*.* | awk '{print $2}' | sort -n >"$work/$b.ir"
  awk -v name="$b" '{ v[NR] = $1 } END {
      printf "  %-11s %4d frames  median %6.2f M  p90 %6.2f M  worst %6.2f M\n", name, NR,
             v[int((NR + 1) / 2)] / 1e6, v[int(NR * 0.9)] / 1e6, v[NR] / 1e6 }' "$work/$b.ir"
done
paste <(sort -n "$work/build.ir") <(sort -n "$work/build-gles.ir") | awk '
  { a[NR] = $1; b[NR] = $2 } END { m = int((NR + 1) / 2)
    printf "  layer / desktop: median %.2f, worst %.2f\n", b[m] / a[m], b[NR] / a[NR] }'

echo "CPU time per frame (quenzal-render --bench, ms):"
for b in build build-gles; do
  echo "  $b:"
  "$b/quenzal-render" --bench --size "$size" 2>&1 | grep -E '^ +median|^demo cpu|^slowest' | sed 's/^/    /'
done
