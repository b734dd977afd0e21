#!/usr/bin/env bash
# The layer build against desktop GL: renders the golden moments of
# tests/golden/moments.txt at 320 x 180 with the EGL build's quenzal-render
# (OpenGL ES 3 through gles/) and with the desktop build's, and compares
# each pair by mean colour over regions with the golden tolerance
# (tests/support/frames.sh). Then a smaller picture at render scale 1/2 and a
# 4:3 one, which take the layer through the scaled passes and the letter-box.
# Usage: tests/test_gles_golden.sh BUILD_DIR [GLES_BUILD_DIR] (from the project root;
# the EGL build defaults to build-gles beside BUILD_DIR, as ./test.sh makes it).
set -euo pipefail
build=${1:-build}
gles=${2:-$(dirname "$build")/build-gles}
. tests/support/frames.sh

for r in "$build/quenzal-render" "$gles/quenzal-render"; do
  [ -x "$r" ] || { echo "FAIL: missing $r (the EGL build: tools/build.sh build-gles -DQUENZAL_GLES=ON)"; exit 1; }
done
command -v convert >/dev/null || { echo "ImageMagick convert is needed"; exit 1; }
moments=$(golden_moments)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2
unset DISPLAY
failed=0
# NAME SIZE ASPECT TIMES [EXTRA...]: renders with both and compares every time.
compare_set() {
  local name=$1 size=$2 aspect=$3 times=$4
  shift 4
  mkdir -p "$out/$name/desktop" "$out/$name/gles"
  "$build/quenzal-render" --size "$size" --aspect "$aspect" "$@" --times "$times" --out "$out/$name/desktop" >/dev/null
  # Anything the layer reports about GL it does not carry fails the test.
  "$gles/quenzal-render" --size "$size" --aspect "$aspect" "$@" --times "$times" --out "$out/$name/gles" \
    >/dev/null 2>"$out/$name/stderr" || { echo "FAIL $name: the EGL renderer failed"; cat "$out/$name/stderr"; failed=1; return; }
  if grep -q '^gles:' "$out/$name/stderr"; then
    echo "FAIL $name: the layer reported:"
    grep '^gles:' "$out/$name/stderr"
    failed=1
  fi
  for t in $(echo "$times" | tr ',' ' '); do
    local got="$out/$name/gles/$t.png" ref="$out/$name/desktop/$t.png"
    if [ ! -f "$got" ] || [ ! -f "$ref" ]; then echo "FAIL $name $t: nothing rendered"; failed=1; continue; fi
    compare_frames "$name $t" "$ref" "$got" || failed=1
  done
}

compare_set golden 320x180 16:9 "$(echo $moments | tr ' ' ',')"
compare_set scaled 320x180 16:9 2,9,20.5 --scale 0.5
compare_set letterbox 240x180 4:3 13
exit $failed
