# Block pictures source generator (run through tools/make-art.sh).
add_executable(gen_pictures EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/gen_pictures.cpp)
target_link_libraries(gen_pictures PRIVATE JPEG::JPEG m)
