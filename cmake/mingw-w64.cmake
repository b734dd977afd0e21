# Cross-compiles for Windows with Debian's mingw-w64, posix thread model
# (std::thread needs it). Libraries come only from the deps prefix that
# tools/windows/build-deps.sh fills, given as -DQUENZAL_WINDOWS_DEPS=<dir>.
# Included by the per-target files, which set CMAKE_SYSTEM_PROCESSOR
# (x86_64 or i686).
set(CMAKE_SYSTEM_NAME Windows)
set(QUENZAL_MINGW_TRIPLE ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)
set(CMAKE_C_COMPILER ${QUENZAL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUENZAL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUENZAL_MINGW_TRIPLE}-windres)
# windres would preprocess with the unsuffixed gcc, an alternative that may be
# missing; naming the compiler drops windres' own preprocessor flags, so repeat them.
set(CMAKE_RC_FLAGS_INIT "--preprocessor=${QUENZAL_MINGW_TRIPLE}-gcc-posix --preprocessor-arg=-E --preprocessor-arg=-xc --preprocessor-arg=-DRC_INVOKED")

# try_compile re-reads this file in a fresh project: pass the prefix on.
if(NOT QUENZAL_WINDOWS_DEPS AND DEFINED ENV{QUENZAL_WINDOWS_DEPS})
  set(QUENZAL_WINDOWS_DEPS "$ENV{QUENZAL_WINDOWS_DEPS}")
endif()
if(NOT QUENZAL_WINDOWS_DEPS)
  message(FATAL_ERROR "Set -DQUENZAL_WINDOWS_DEPS=<dir> (filled by tools/windows/build-deps.sh ${CMAKE_SYSTEM_PROCESSOR} <dir> <sources>)")
endif()
get_filename_component(QUENZAL_WINDOWS_DEPS "${QUENZAL_WINDOWS_DEPS}" ABSOLUTE)
set(QUENZAL_WINDOWS_DEPS "${QUENZAL_WINDOWS_DEPS}" CACHE PATH "Prefix with the Windows (${CMAKE_SYSTEM_PROCESSOR}) libraries")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUENZAL_WINDOWS_DEPS)

# Headers and libraries from the deps prefix first, then the mingw sysroot;
# never from the Linux host. Programs (pkg-config, code generators) from the host.
set(CMAKE_FIND_ROOT_PATH "${QUENZAL_WINDOWS_DEPS}" /usr/${QUENZAL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Host pkg-config, reading only the deps' .pc files. The deps are static, so
# ask for their private libraries too (libmpg123 needs shlwapi).
set(ENV{PKG_CONFIG_LIBDIR} "${QUENZAL_WINDOWS_DEPS}/lib/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})
unset(ENV{PKG_CONFIG_SYSROOT_DIR})
set(PKG_CONFIG_ARGN "--static" CACHE STRING "Arguments to supply to pkg-config")

# Each .exe needs only DLLs that ship with Windows.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
