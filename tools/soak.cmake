# Soak runs of the demo path (see tools/soak.cpp and README "Faults and soak").
add_executable(soak ${CMAKE_CURRENT_LIST_DIR}/soak.cpp)
target_link_libraries(soak PRIVATE demo)
