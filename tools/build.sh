#!/usr/bin/env bash
# Configures (once) and builds; prints only warnings and errors.
# Usage: tools/build.sh [BUILD_DIR [CMAKE_ARGS...]]   (default: build/, Release)
set -uo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
# Arguments given to a configured build set (or change) its options.
if [ ! -f "$dir/CMakeCache.txt" ] || [ $# -gt 0 ]; then
  log=$(mktemp)
  if ! cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >"$log" 2>&1; then
    tail -n 40 "$log"
    rm -f "$log"
    exit 1
  fi
  rm -f "$log"
fi
log=$(mktemp)
cmake --build "$dir" -j"$(nproc)" >"$log" 2>&1
rc=$?
grep -E 'warning|error|Error' "$log" | grep -v '^--' || true
[ $rc -ne 0 ] && tail -n 40 "$log"
rm -f "$log"
exit $rc
