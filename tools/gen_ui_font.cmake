# The setup dialog's own font table (run through tools/make-art.sh, not part of the normal build).
find_package(Freetype)
if(FREETYPE_FOUND)
  add_executable(gen_ui_font EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/gen_ui_font.cpp)
  target_include_directories(gen_ui_font PRIVATE ${CMAKE_SOURCE_DIR}/platform)
  target_link_libraries(gen_ui_font PRIVATE Freetype::Freetype)
endif()
