#!/usr/bin/env bash
# A short soak: 300 random transport keys through the main loop, then the
# whole timeline three times; both check the music row, the picture and
# resident memory (tools/soak.cpp). The long runs are in the README.
# Usage: tests/test_soak.sh [build dir], from the project root.
set -uo pipefail
BUILD=$(cd "${1:-build}" && pwd)
[ -x "$BUILD/soak" ] || { echo "FAIL: no soak tool at $BUILD/soak"; exit 1; }
unset DISPLAY FUCK_DRUX
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2
timeout -s KILL 300 "$BUILD/soak" keys 300 7 || { echo "FAIL: soak keys"; exit 1; }
timeout -s KILL 300 "$BUILD/soak" passes 3 || { echo "FAIL: soak passes"; exit 1; }
