#!/usr/bin/env bash
# Configures (once) and builds into build/; prints only warnings and errors.
set -uo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null || exit 1
fi
log=$(mktemp)
cmake --build build -j"$(nproc)" >"$log" 2>&1
rc=$?
grep -E 'warning|error|Error' "$log" | grep -v '^--' || true
[ $rc -ne 0 ] && tail -n 40 "$log"
rm -f "$log"
exit $rc
