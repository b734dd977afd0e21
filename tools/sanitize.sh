#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ and runs the whole test suite, then a headless render of the
# full timeline (320 x 180, 0.6 frames per demo-time unit) with leak
# detection. Any report fails the run.
#   tools/sanitize.sh
set -euo pipefail
cd "$(dirname "$0")/.."
# The whole test suite runs here, so everything the tests need.
tools/install-deps.sh test
B=build-asan
if [ ! -f $B/CMakeCache.txt ]; then
  cmake -S . -B $B -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENZAL_SANITIZE=ON >/dev/null
fi
cmake --build $B -j2 >$B/build.log 2>&1 || { tail -n 40 $B/build.log; exit 1; }
gcc -shared -fPIC -o $B/keep_libraries.so tools/sanitize/keep_libraries.c

unset DISPLAY
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tools/sanitize/lsan.supp:print_suppressions=0
# For the render: the ASan runtime must come first among preloaded libraries.
preload="$(gcc -print-file-name=libasan.so) $PWD/$B/keep_libraries.so"

# Tests create engine resources (textures, meshes, targets) that live for the
# process by design and then drop them, so leak detection is off here; the
# render below runs the program as users do, with leak detection on.
status=0
echo "== test suite under ASan + UBSan"
ASAN_OPTIONS=detect_leaks=0 ctest --test-dir $B --output-on-failure -j2 || status=1

echo "== full timeline render under ASan + UBSan + LeakSanitizer"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
if ASAN_OPTIONS=detect_leaks=1 LD_PRELOAD="$preload" timeout -k 10 3600 \
    $B/quenzal-render --size 320x180 --from 0 --to 31.125 --fps 0.6 --out "$out" >"$B/render.log" 2>&1; then
  echo "render clean: $(ls "$out" | wc -l) frames"
else
  status=1
  echo "render FAILED (log: $B/render.log)"
  grep -E 'ERROR|SUMMARY|runtime error' "$B/render.log" | head -n 10 || true
fi
exit $status
