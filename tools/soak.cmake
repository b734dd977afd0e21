# Soak runs of the demo path (see tools/soak.cpp and README "Faults and soak").
add_executable(soak ${CMAKE_CURRENT_LIST_DIR}/soak.cpp)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
target_link_libraries(soak PRIVATE demo PkgConfig::SDL2)
