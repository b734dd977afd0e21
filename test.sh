#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#   ./test.sh           everything: the release archives (tools/release.sh), tested on
#                       a clean Debian system and under Wine, and a short fuzz run
#   ./test.sh --quick   the Linux build and its tests only: no archives, no fuzzing
set -euo pipefail
cd "$(dirname "$0")"
quick=0
case "${1:-}" in
  --quick) quick=1 ;;
  "") ;;
  *) echo "usage: ./test.sh [--quick]" >&2; exit 2 ;;
esac
tools/install-deps.sh test
# The editing build too: its tests drive quenzal-edit.
tools/build.sh build -DQUENZAL_EDITOR=ON
if [ $quick -eq 1 ]; then
  ctest --test-dir build --output-on-failure -j2 -E '^(test_windows|test_linux_archive)$'
  exit 0
fi
tools/release.sh
ctest --test-dir build --output-on-failure -j2
# A short fuzz run of every reader (15 s each, fixed seed); tools/fuzz.sh for longer runs.
FUZZ_SEED=1 tools/fuzz.sh all 15
