# Engine benchmarks (not tests, not in the default build):
#   cmake --build <build> --target bench_obj bench_mipmaps
#   env -u DISPLAY SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=2 <build>/tools/bench_obj
add_executable(bench_obj EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/bench_obj.cpp
               ${CMAKE_SOURCE_DIR}/tests/support/gl_context.cpp)
target_include_directories(bench_obj PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(bench_obj PRIVATE drux)

find_package(benchmark QUIET)
if(benchmark_FOUND)
  add_executable(bench_mipmaps EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/bench_mipmaps.cpp
                 ${CMAKE_SOURCE_DIR}/tests/support/gl_context.cpp)
  target_include_directories(bench_mipmaps PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  target_link_libraries(bench_mipmaps PRIVATE drux benchmark::benchmark)
endif()
