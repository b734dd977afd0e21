#!/usr/bin/env bash
# quenzal-render --play, briefly: the demo's loop on the playing music (SDL
# dummy audio, headless GL) to the show's end by itself, drawn at the
# controller's steps, then a stretch at a fixed scale with full quality
# pinned. Checks that every figure is printed and sane; it measures no
# speed.
# Usage: tests/test_play.sh BUILD_DIR (run from the project root).
set -uo pipefail
build=${1:-build}
render="$build/quenzal-render"
[ -x "$render" ] || { echo "FAIL: missing $render"; exit 1; }
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2
unset DISPLAY
out=$(mktemp)
trap 'rm -f "$out"' EXIT
failed=0

fail() {
  echo "FAIL ($name): $*"
  failed=1
}

# The number after a fixed text on the line that starts with a prefix.
field() {  # PREFIX TEXT
  awk -v p="$1" -v t="$2" 'index($0, p) == 1 && (i = index($0, t)) {
    s = substr($0, i + length(t)); sub(/^[ :]*/, "", s); split(s, a, /[ ,(%]/); print a[1]; exit }' "$out"
}

# The seconds in the render scale table: column 1 drawn at, 2 the controller's.
scale_seconds() {  # SCALE COLUMN
  awk -v s="$1" -v c="$2" '$1 == s && $2 ~ /^\(/ { print (c == 1 ? $3 : $8); exit }' "$out"
}

# Whether two figures printed to a tenth agree.
same() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a != "" && b != "" && (a - b) ^ 2 < 0.0101) }'; }

check_common() {  # RC WANT_TO
  [ "$1" -eq 0 ] || fail "exit code $1"
  grep -q "^play 160x90, demo time $2" "$out" || fail "no header line for the range"
  local frames fps p10 median lag lagmax
  frames=$(field "frames " "frames")
  fps=$(field "frames per second" "median")
  p10=$(field "frames per second" "10th percentile")
  median=$(field "frame time (ms)" "median")
  lag=$(field "lag of the shown frame" "median")
  lagmax=$(field "lag of the shown frame" "largest")
  for v in "$frames" "$fps" "$p10" "$median" "$lag" "$lagmax"; do
    [ -n "$v" ] || { fail "a figure is missing"; return; }
  done
  awk -v n="$frames" 'BEGIN { exit !(n >= 5) }' || fail "$frames frames"
  awk -v f="$fps" -v p="$p10" -v m="$median" 'BEGIN { exit !(f > 0 && p > 0 && p <= f && (1000 / m / f - 1) ^ 2 < 0.001) }' ||
    fail "rates median $fps, 10th percentile $p10 against a median frame of $median ms"
  # Drawn for a moment, shown a frame later: behind, by less than a second here.
  awk -v l="$lag" -v m="$lagmax" 'BEGIN { exit !(l >= 0 && l <= m && m < 1000) }' || fail "lag median $lag ms, largest $lagmax ms"
  [ "$(grep -c ' s .* % .* s .* % ' "$out")" -ge 7 ] || fail "the render scale table has not a row for every step"
  # Each column of the table adds up to the whole run.
  awk '$2 ~ /^\(/ && $6 == "%" && $11 == "%" { a += $5; b += $10 }
    END { exit !(a > 99.0 && a < 101.0 && b > 99.0 && b < 101.0) }' "$out" ||
    fail "a column of the scale table does not add up to 100 %"
}

name="to the end"
"$render" --play --from 30.85 --size 160x90 >"$out" 2>&1
rc=$?
cat "$out"
check_common $rc "30.85 to 31.125"
grep -q "full quality free, controller applied" "$out" || fail "the header does not say how the scale was chosen"
# Nothing fixed the scale: every frame is drawn at the controller's step.
for s in 1 0.875 0.75 0.625 0.5 0.375 0.25; do
  same "$(scale_seconds $s 1)" "$(scale_seconds $s 2)" || fail "drawn at $s for other seconds than the controller chose it"
done

name="fixed scale, full quality"
"$render" --play --from 12 --to 12.3 --size 160x90 --scale 1/2 --full-quality >"$out" 2>&1
rc=$?
cat "$out"
check_common $rc "12 to 12.3"
grep -q "full quality pinned" "$out" || fail "full quality is not pinned"
same "$(scale_seconds 0.5 1)" "$(field "frames " "in")" || fail "not drawn at 1/2 all the time"
same "$(scale_seconds 1 2)" "$(field "frames " "in")" || fail "the pinned controller left full size"
[ "$(field "controller changes" "changes")" = 0 ] || fail "the pinned controller changed"

[ $failed -eq 0 ] && echo PASS
exit $failed
