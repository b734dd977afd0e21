# Cross-compiles for 32-bit Windows (i686); the rest is shared.
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
