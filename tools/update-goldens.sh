#!/usr/bin/env bash
# Regenerates the golden frames of tests/test_golden.sh after a deliberate
# change of the look: builds, renders tests/golden/moments.txt at 320 x 180
# into tests/golden/<time>.png and lists them. Look at every picture before
# committing them.
# Usage: tools/update-goldens.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target quenzal-render
moments=$(grep -v '^#' tests/golden/moments.txt)
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2
unset DISPLAY
"$build/quenzal-render" --size 320x180 --aspect 16:9 --times "$(echo $moments | tr ' ' ',')" --out tests/golden
for t in $moments; do ls -l "tests/golden/$t.png"; done
echo "Now look at each picture, then: git add tests/golden && git commit"
