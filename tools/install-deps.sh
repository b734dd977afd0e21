#!/usr/bin/env bash
# Installs the Debian packages a task needs; silent when all are there.
#   tools/install-deps.sh run     building and running the demo on Linux (./run.sh)
#   tools/install-deps.sh test    the above, the tests and the Windows cross build (./test.sh)
set -euo pipefail
RUN=(
  build-essential cmake pkg-config
  libsdl2-dev libmpg123-dev libgtk-3-dev libjpeg-dev libpng-dev libfftw3-dev
  libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri
)
TEST=(
  googletest libgtest-dev libbenchmark-dev
  lame sox libsox-fmt-mp3 ffmpeg
  libfreetype-dev fonts-dejavu-core
  xvfb xdotool imagemagick x11-utils
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix nasm
  wine64 pulseaudio
  debootstrap
)
case "${1:-test}" in
  run) PACKAGES=("${RUN[@]}") ;;
  test) PACKAGES=("${RUN[@]}" "${TEST[@]}") ;;
  *) echo "usage: tools/install-deps.sh [run|test]" >&2; exit 2 ;;
esac
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
