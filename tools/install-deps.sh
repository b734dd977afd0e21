#!/usr/bin/env bash
# Installs the Debian packages a task needs; silent when all are there.
#   tools/install-deps.sh run      building and running the demo on Linux (./run.sh)
#   tools/install-deps.sh windows  the above and the Windows cross build (tools/build-windows.sh)
#   tools/install-deps.sh test     the above and the tests (./test.sh)
set -euo pipefail
RUN=(
  build-essential cmake pkg-config
  libsdl2-dev libmpg123-dev libgtk-3-dev libjpeg-dev libpng-dev libfftw3-dev
  libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri
)
WINDOWS=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix nasm)
TEST=(
  libegl-dev libgles-dev libegl-mesa0
  googletest libgtest-dev libbenchmark-dev
  lame sox libsox-fmt-mp3 ffmpeg
  libfreetype-dev fonts-dejavu-core
  xvfb xdotool imagemagick x11-utils gdb
  "${WINDOWS[@]}"
  wine64 pulseaudio
  emscripten chromium nodejs npm
  debootstrap
)
case "${1:-test}" in
  run) PACKAGES=("${RUN[@]}") ;;
  windows) PACKAGES=("${RUN[@]}" "${WINDOWS[@]}") ;;
  test) PACKAGES=("${RUN[@]}" "${TEST[@]}") ;;
  *) echo "usage: tools/install-deps.sh [run|windows|test]" >&2; exit 2 ;;
esac
missing=()
for p in "${PACKAGES[@]}"; do
  # A node and npm of the machine's own count as these (not Debian's).
  case $p in nodejs|npm) command -v "$p" >/dev/null && continue ;; esac
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi
# The web page's tests drive Chromium with the npm packages pinned in
# tests/web (package.json and its lock), installed as the lock says.
if [ "${1:-test}" = test ]; then
  web=$(dirname "$0")/../tests/web
  if ! cmp -s "$web/package-lock.json" "$web/node_modules/.installed-lock.json" 2>/dev/null; then
    (cd "$web" && npm ci --no-audit --no-fund --loglevel=error && cp package-lock.json node_modules/.installed-lock.json)
  fi
fi
