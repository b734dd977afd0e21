# Procedural images of data/ (run through tools/make-art.sh, not part of the normal build).
add_executable(gen_images EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/gen_images.cpp)
target_link_libraries(gen_images PRIVATE JPEG::JPEG m)
