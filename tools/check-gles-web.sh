#!/usr/bin/env bash
# Checks that the GL layer (gles/) compiles for the web with Debian's
# emscripten and links against its WebGL 2 library: configures gles/ alone
# with emcmake in build-gles-web/ and links tools/gles_web_probe.cpp.
# Installs emscripten when it is missing. Emscripten's ports are not used.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/web/emscripten.sh
emcmake cmake -S gles -B build-gles-web -DCMAKE_BUILD_TYPE=Release >/dev/null 2>&1
cmake --build build-gles-web -j2 2>&1 | grep -E 'warning:|error:' || true
em++ -O2 -Igles tools/gles_web_probe.cpp build-gles-web/libgles.a -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2 \
  -o build-gles-web/probe.js
echo "gles/ compiles with emscripten and links against WebGL 2: build-gles-web/probe.js"
