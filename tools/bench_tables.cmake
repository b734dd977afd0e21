# Expanding the built-in music tables (not a test, not in the default build):
#   cmake --build <build> --target bench_tables && <build>/tools/bench_tables
find_package(benchmark QUIET)
if(benchmark_FOUND)
  add_executable(bench_tables EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/bench_tables.cpp)
  target_link_libraries(bench_tables PRIVATE demo benchmark::benchmark)
endif()
