# Debian's emscripten for the web builds, sourced by each of them: installed
# when emcmake is missing, its node modules made findable.
if ! command -v emcmake >/dev/null; then
  emscripten_sudo=""
  [ "$(id -u)" -ne 0 ] && emscripten_sudo="sudo"
  $emscripten_sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $emscripten_sudo apt-get install -y -qq emscripten >/dev/null
  unset emscripten_sudo
fi
# Debian's emscripten loader looks for its node modules here.
export NODE_PATH=/usr/share/nodejs
