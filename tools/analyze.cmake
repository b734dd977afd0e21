# The music analysis; run by the build (demo/tables.cmake) on data/soundtrack.mp3.
# It packs the tables with the demo's own packer and checks them with its expander.
pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
add_executable(analyze ${CMAKE_CURRENT_LIST_DIR}/analyze/analyze.cpp)
target_link_libraries(analyze PRIVATE tables_codec PkgConfig::MPG123 PkgConfig::FFTW3F m)
target_include_directories(analyze PRIVATE ${PROJECT_SOURCE_DIR}/demo)
