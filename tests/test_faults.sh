#!/usr/bin/env bash
# Damaged data: every file of data/ in turn missing, cut to 0 bytes and cut
# to half its size, with quenzal-render run on the copy. Each run either
# stops with exit code 1 and a message naming the file, or (where the
# loader promises it) runs and writes its picture; never a signal, a
# sanitizer report or a hang.
# Usage: tests/test_faults.sh [build dir], from the project root.
set -uo pipefail

ROOT=$(pwd)
BUILD=$(cd "${1:-build}" && pwd)
BIN=$BUILD/quenzal-render
LIMIT=60   # seconds per run; a good run takes about one
[ -x "$BIN" ] || { echo "FAIL: no program at $BIN"; exit 1; }

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
unset DISPLAY
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2
unset FUCK_DRUX

# What a damaged file must lead to: "runs", or an extended regular
# expression that stderr must hold after "DRUX error: ". By kind of file:
#   JPEG    libjpeg's own reason; a cut file is refused, never padded grey.
#   shader  the compiler's report names the program, the stage and the file;
#           a cut that ends after a whole line but before main() compiles
#           and is refused by the linker, which names the program.
#   OBJ     the loader drops the cut last line and keeps whole ones: an
#           empty file has no faces, so no logo, which is refused; half the
#           logo file ends among its faces and draws part of the logo.
#   track   a missing or short track file is an empty or shorter track
#           (only whole keys are read), so the show runs.
expect_compile() {  # file quoted-path
  local stage=VS
  case "$1" in *.fs) stage=FS ;; esac
  echo "Error compiling shader [a-z0-9]+ \\[$stage\\]: $2: [0-9]+:[0-9]+\\([0-9]+\\): .*error"
}

expect() {  # file damage
  local f=$1 damage=$2 q
  q=$(printf '%s' "data/$f" | sed 's/[.]/\\./g')
  [ "$damage" = missing ] && case "$f" in *.track) ;; *) echo "error opening file: $q$"; return ;; esac
  case "$f:$damage" in
    *.jpg:empty) echo "error decoding JPEG $q: Empty input file$" ;;
    *.jpg:half) echo "error decoding JPEG $q: Premature end of JPEG file$" ;;
    *.vs:half | *.fs:half)
      local kept
      kept=$(head -c $(($(stat -c %s "$ROOT/data/$f") / 2)) "$ROOT/data/$f" | od -An -c | tr -d ' \n')
      if [[ $kept == *'\n' && $kept != *voidmain* ]]; then echo "Error linking shader [a-z0-9]+$"; else expect_compile "$f" "$q"; fi ;;
    *.vs:* | *.fs:*) expect_compile "$f" "$q" ;;
    *.obj:empty) echo "$q holds no triangles$" ;;
    *.obj:half) echo runs ;;
    *.track:*) echo runs ;;
    *) echo "" ;;
  esac
}

failures=0
runs=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

for path in "$ROOT"/data/*; do
  f=$(basename "$path")
  # The soundtrack is read by the music start only (test_app: DamagedTune).
  [ "$f" = soundtrack.mp3 ] && continue
  for damage in missing empty half; do
    want=$(expect "$f" "$damage")
    if [ -z "$want" ]; then
      fail "no expectation for data/$f: add its kind to tests/test_faults.sh"
      break
    fi
    dir=$TMP/$f.$damage
    mkdir -p "$dir/data"
    for other in "$ROOT"/data/*; do [ "$other" = "$path" ] || ln -s "$other" "$dir/data/"; done
    case $damage in
      empty) : >"$dir/data/$f" ;;
      half) head -c $(($(stat -c %s "$path") / 2)) "$path" >"$dir/data/$f" ;;
    esac
    (cd "$dir" && timeout -s KILL $LIMIT "$BIN" --size 160x90 --time 5 --out x.png >out 2>err)
    rc=$?
    runs=$((runs + 1))
    failed_before=$failures
    what="data/$f $damage"
    if [ $rc -eq 137 ]; then
      fail "$what: still running after $LIMIT s"
    elif [ $rc -gt 128 ]; then
      fail "$what: ended by signal $((rc - 128))"
    elif grep -qE 'Sanitizer|runtime error:' "$dir/err"; then
      fail "$what: sanitizer report"
    elif [ "$want" = runs ]; then
      if [ $rc -ne 0 ] || ! head -c 8 "$dir/x.png" 2>/dev/null | grep -q PNG; then
        fail "$what: expected to run and write x.png, exit code $rc"
      elif grep -q "DRUX error" "$dir/err"; then
        fail "$what: ran but reported an error"
      fi
    elif [ $rc -ne 1 ]; then
      fail "$what: exit code $rc, expected 1"
    elif ! grep -qE "^DRUX error: $want" "$dir/err"; then
      fail "$what: stderr lacks \"DRUX error: $want\""
    elif [ -e "$dir/x.png" ]; then
      fail "$what: wrote a picture after its fatal error"
    fi
    if [ $failures -gt $failed_before ] && [ -s "$dir/err" ]; then
      sed 's/^/    /' "$dir/err" | head -n 5
    fi
    rm -rf "$dir"
  done
done

echo "$runs runs, $failures failed"
[ $failures -eq 0 ]
