#!/usr/bin/env bash
# Builds the static libraries the Linux release links in, from this Debian
# release's source packages:
#   - SDL2, with everything it talks to on a desktop (X11, Wayland, ALSA,
#     PulseAudio, PipeWire, DRM, D-Bus, udev, libsamplerate) loaded when it
#     runs, as upstream builds it: Debian's own libSDL2.a links them all, so a
#     program made with it would not start where one of them is missing;
#   - libmpg123, of which Debian ships no static library.
# libjpeg, libpng, zlib and GLU come as static archives with their -dev
# packages (cmake/linux-release.cmake).
# Usage: tools/linux/build-deps.sh DEPS_DIR SOURCES_DIR
#   DEPS_DIR     gets include/, lib/, lib/pkgconfig/, logs/ and one stamp per library
#   SOURCES_DIR  Debian source packages, downloaded once
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 DEPS_DIR SOURCES_DIR" >&2
  exit 2
fi
# The tarballs, the tools and the build loop (build_all).
. "$(dirname "${BASH_SOURCE[0]}")/../debian-sources.sh"
set_folders "$1" "$2"
JOBS=2

ALL_LIBS=(sdl2 mpg123)
declare -A SRCPKG=([sdl2]=libsdl2 [mpg123]=mpg123)

unset PKG_CONFIG_PATH PKG_CONFIG_LIBDIR PKG_CONFIG_SYSROOT_DIR CFLAGS CXXFLAGS CPPFLAGS LDFLAGS LIBS

# Host tools and the headers SDL builds its backends from (libsdl2-dev
# brings those), installed only when something has to be built.
TOOLS=(build-essential cmake pkg-config libsdl2-dev tar gzip bzip2 xz-utils)

build_sdl2() {
  unpack sdl2
  # SDL_DEPS_SHARED: every system library through dlopen. The video
  # drivers a person can see (X11, Wayland, KMS/DRM) and the offscreen one
  # the tests use; the audio drivers of today's desktops and the dummy one.
  cmake -S . -B _build -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$DEPS" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_STATIC_PIC=ON -DSDL_TEST=OFF -DSDL_DEPS_SHARED=ON \
    -DSDL_X11=ON -DSDL_X11_SHARED=ON -DSDL_WAYLAND=ON -DSDL_WAYLAND_SHARED=ON -DSDL_WAYLAND_LIBDECOR_SHARED=ON \
    -DSDL_KMSDRM=ON -DSDL_KMSDRM_SHARED=ON -DSDL_OFFSCREEN=ON \
    -DSDL_ALSA=ON -DSDL_ALSA_SHARED=ON -DSDL_PULSEAUDIO=ON -DSDL_PULSEAUDIO_SHARED=ON \
    -DSDL_PIPEWIRE_SHARED=ON -DSDL_JACK=OFF -DSDL_SNDIO=OFF -DSDL_NAS=OFF -DSDL_ESD=OFF -DSDL_ARTS=OFF \
    -DSDL_LIBSAMPLERATE_SHARED=ON -DSDL_RPATH=OFF
  cmake --build _build -j "$JOBS"
  cmake --install _build
  check_sdl2_loads_at_run_time
}

# The libraries SDL talks to must be loaded at run time, never linked: no
# call into them may be left for the linker.
check_sdl2_loads_at_run_time() {
  local linked
  linked=$(nm -u "$DEPS/lib/libSDL2.a" 2>/dev/null |
    grep -oE ' (XOpenDisplay|wl_display_connect|snd_pcm_open|pa_context_new|pw_init|drmModeGetResources|gbm_create_device|xkb_context_new|decor_new|src_new|udev_new|dbus_connection_open)$' |
    sort -u || true)
  if [ -n "$linked" ]; then
    echo "libSDL2.a links these instead of loading them:$linked" >&2
    return 1
  fi
  echo "libSDL2.a: $(pkg-config --static --libs "$DEPS/lib/pkgconfig/sdl2.pc")"
}

build_mpg123() {
  unpack mpg123
  # x86-64: the decoder for the machine's SIMD is picked at run time.
  ./configure --prefix="$DEPS" --enable-static --disable-shared --with-pic \
    --disable-dependency-tracking --disable-modules --with-audio=dummy --with-cpu=x86-64
  make_libmpg123
}

declare -A INSTALLED=(
  [sdl2]="lib/libSDL2.a include/SDL2/SDL.h lib/pkgconfig/sdl2.pc"
  [mpg123]="lib/libmpg123.a include/mpg123.h include/fmt123.h lib/pkgconfig/libmpg123.pc"
)

build_all "Linux"
