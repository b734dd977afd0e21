# Sync-track converter (text key lists <-> binary track files); the tests use it.
add_executable(trackconv ${CMAKE_CURRENT_LIST_DIR}/trackconv/trackconv.cpp)
target_link_libraries(trackconv PRIVATE sync m)
