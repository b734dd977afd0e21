# Clock benchmark (not built by default): build with --target measure-clock.
add_executable(measure-clock EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/measure_clock.cpp)
target_link_libraries(measure-clock PRIVATE demo)
