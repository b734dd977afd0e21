#!/usr/bin/env bash
# Rebuilds data/sync_*.track from the key lists in tools/tracks/ and checks
# each result with the demo's own track reader. Usage: tools/make-tracks.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target trackconv -j2 >/dev/null
for src in tools/tracks/sync_*.txt; do
  out=data/$(basename "$src" .txt).track
  "$build/tools/trackconv" encode "$src" "$out"
  "$build/tools/trackconv" check "$src" "$out"
  echo "$out: $(( ($(stat -c %s "$out") - 4) / 9 )) keys"
done
