# The music analysis; run by the build (demo/tables.cmake) on data/soundtrack.mp3.
add_executable(analyze ${CMAKE_CURRENT_LIST_DIR}/analyze/analyze.cpp)
target_link_libraries(analyze PRIVATE PkgConfig::MPG123 PkgConfig::FFTW3F m)
