#!/usr/bin/env bash
# Messages of damaged files under the developer override, with the loader
# thread and on the sequential path (QUENZAL_LOAD_INLINE): the same errors
# and warnings, interleaved with the same loading steps, in the same order.
# Usage: tests/test_load_order.sh [build dir], from the project root.
set -uo pipefail

ROOT=$(pwd)
BUILD=$(cd "${1:-build}" && pwd)
BIN=$BUILD/quenzal-render
[ -x "$BIN" ] || { echo "FAIL: no program at $BIN"; exit 1; }

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
unset DISPLAY
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 FUCK_DRUX=1 QUENZAL_LOAD_TRACE=1

# One damaged file of each kind the loader thread reads: cut images (one of
# them the font's, whose measuring fails too), a missing pair image, an
# empty one, half the logo mesh.
mkdir -p "$TMP/data"
for f in "$ROOT"/data/*; do ln -s "$f" "$TMP/data/"; done
half() { rm "$TMP/data/$1"; head -c $(($(stat -c %s "$ROOT/data/$1") / 2)) "$ROOT/data/$1" >"$TMP/data/$1"; }
half stars_sparse2.jpg
half afont.jpg
half quenzal-logo-text2.obj
rm "$TMP/data/pallo.jpg"
rm "$TMP/data/envi.jpg" && : >"$TMP/data/envi.jpg"

sequence() {  # the messages and steps of one run, without the timings
  (cd "$TMP" && "$@" "$BIN" --size 160x90 --info 2>&1 >/dev/null) |
    grep -E '^(DRUX (error|warning)|load step)' | sed -E 's/^(load step +[0-9]+).*/\1/'
}
threaded=$(sequence env)
sequential=$(sequence env QUENZAL_LOAD_INLINE=1)

failed=0
errors=$(grep -c '^DRUX error' <<<"$threaded")
steps=$(grep -c '^load step' <<<"$threaded")
expected=$(sed -nE 's/.*RESOURCE_LOADING_STEPS = ([0-9]+);.*/\1/p' "$ROOT/demo/resources.h")
[ -n "$expected" ] || { echo "FAIL: no step count in demo/resources.h"; exit 1; }
[ "$steps" -eq "$expected" ] || { echo "FAIL: $steps loading steps in resource preparation, expected $expected"; failed=1; }
# stars, afont (decode and measure), pallo twice, envi.
[ "$errors" -ge 6 ] || { echo "FAIL: only $errors errors from the damaged files"; failed=1; }
if [ "$threaded" != "$sequential" ]; then
  echo "FAIL: the loader thread changes the messages or their place"
  diff <(echo "$sequential") <(echo "$threaded") | head -n 20
  failed=1
fi
[ $failed -eq 0 ] && echo "ok: $errors errors and $steps steps in the same order on both paths"
exit $failed
