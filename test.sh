#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
# The editing build too: its tests drive quenzal-edit.
tools/build.sh build -DQUENZAL_EDITOR=ON
# The layer build (gles/ over OpenGL ES 3 through EGL): its own tests, and
# tests/test_gles_golden.sh compares its frames with the desktop build's.
tools/build.sh build-gles -DQUENZAL_GLES=ON
tools/build-windows.sh
ctest --test-dir build --output-on-failure -j2
ctest --test-dir build-gles --output-on-failure -j2
# A short fuzz run of every reader (15 s each, fixed seed); tools/fuzz.sh for longer runs.
FUZZ_SEED=1 tools/fuzz.sh all 15
