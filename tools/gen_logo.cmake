# Logo mesh generator and its preview renderer (run through tools/make-art.sh).
find_package(Freetype)
if(FREETYPE_FOUND)
  add_executable(gen_logo EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/gen_logo.cpp)
  target_link_libraries(gen_logo PRIVATE Freetype::Freetype m)
endif()
add_executable(logo_view EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/logo_view.cpp)
target_link_libraries(logo_view PRIVATE JPEG::JPEG m)
