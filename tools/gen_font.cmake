# Scroller font images (run through tools/make-art.sh, not part of the normal build).
find_package(Freetype)
if(FREETYPE_FOUND)
  add_executable(gen_font EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/gen_font.cpp
                 ${CMAKE_SOURCE_DIR}/demo/font_map.cpp)
  target_include_directories(gen_font PRIVATE ${CMAKE_SOURCE_DIR}/demo)
  target_link_libraries(gen_font PRIVATE Freetype::Freetype JPEG::JPEG m)
endif()
