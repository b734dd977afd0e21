# The Linux release (tools/build-linux.sh): a native build whose programs
# start on a desktop that has only the system's graphics and sound
# libraries (Mesa's GL, X11 or Wayland, ALSA or PulseAudio, glibc). Given as
# CMAKE_TOOLCHAIN_FILE with -DQUENZAL_LINUX_DEPS=<dir> (filled by
# tools/linux/build-deps.sh). Linked in statically: SDL2 and libmpg123 from
# that folder; libjpeg, libpng, zlib and GLU from Debian's -dev packages;
# the C++ runtime. SDL loads X11, Wayland, ALSA and PulseAudio itself when
# it runs; the programs link only libGL, glibc and libgcc_s
# (tools/linux/check-needs.sh). The GTK module links GTK and is loaded only
# where GTK is installed.

# try_compile re-reads this file in a fresh project: pass the folder on.
if(NOT QUENZAL_LINUX_DEPS AND DEFINED ENV{QUENZAL_LINUX_DEPS})
  set(QUENZAL_LINUX_DEPS "$ENV{QUENZAL_LINUX_DEPS}")
endif()
if(NOT QUENZAL_LINUX_DEPS)
  message(FATAL_ERROR "Set -DQUENZAL_LINUX_DEPS=<dir> (filled by tools/linux/build-deps.sh <dir> <sources>)")
endif()
get_filename_component(QUENZAL_LINUX_DEPS "${QUENZAL_LINUX_DEPS}" ABSOLUTE)
set(QUENZAL_LINUX_DEPS "${QUENZAL_LINUX_DEPS}" CACHE PATH "Prefix with the static SDL2 and libmpg123")
set(ENV{QUENZAL_LINUX_DEPS} "${QUENZAL_LINUX_DEPS}")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUENZAL_LINUX_DEPS)

# pkg-config finds sdl2 and libmpg123 in the folder first, everything else
# (GTK for the module, the tools' libraries) on the system. Their .pc
# files, made for static libraries only, name all they need in Libs (SDL's
# -pthread -lm -lrt; mpg123's -lm, which every program links anyway).
set(ENV{PKG_CONFIG_PATH} "${QUENZAL_LINUX_DEPS}/lib/pkgconfig")

# The static archives of Debian's -dev packages, in place of the shared ones
# the Find modules would take.
set(QZ_SYSTEM_LIBS /usr/lib/x86_64-linux-gnu)
set(JPEG_LIBRARY ${QZ_SYSTEM_LIBS}/libjpeg.a CACHE FILEPATH "libjpeg, static")
set(PNG_LIBRARY ${QZ_SYSTEM_LIBS}/libpng16.a CACHE FILEPATH "libpng, static")
set(ZLIB_LIBRARY ${QZ_SYSTEM_LIBS}/libz.a CACHE FILEPATH "zlib, static")
set(OPENGL_glu_LIBRARY ${QZ_SYSTEM_LIBS}/libGLU.a CACHE FILEPATH "GLU, static")

# The C++ runtime inside, of which the linker keeps only what is used: what
# it leaves out (std::random_device's use of arc4random) would ask for a
# newer glibc. The unwinder stays the system's libgcc_s, which every glibc
# system has: the static one asks for glibc 2.35 (_dl_find_object). Nothing
# is looked up in the build's folders at run time.
set(QZ_RELEASE_LINK "-static-libstdc++ -Wl,--as-needed -Wl,--gc-sections")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${QZ_RELEASE_LINK}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${QZ_RELEASE_LINK}")
set(CMAKE_SKIP_RPATH ON)
