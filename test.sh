#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#   ./test.sh           everything: the release archives (tools/release.sh: Linux, Windows,
#                       the web page), tested on a clean Debian system, under Wine and in
#                       headless Chromium, and a short fuzz run
#   ./test.sh --quick   the Linux builds and their tests only: no archives, no fuzzing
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
# The layer build (gles/ over OpenGL ES 3 through EGL): its own tests, and
# tests/test_gles_golden.sh compares its frames with the desktop build's.
tools/build.sh build-gles -DQUENZAL_GLES=ON
if [ $quick -eq 1 ]; then
  ctest --test-dir build --output-on-failure -j2 -E '^(test_windows|test_web|test_linux_archive)$'
  ctest --test-dir build-gles --output-on-failure -j2
  exit 0
fi
tools/release.sh
ctest --test-dir build --output-on-failure -j2
ctest --test-dir build-gles --output-on-failure -j2
# A short fuzz run of every reader (15 s each, fixed seed); tools/fuzz.sh for longer runs.
FUZZ_SEED=1 tools/fuzz.sh all 15
