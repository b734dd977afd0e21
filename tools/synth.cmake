# The soundtrack synthesizer; only built on demand (tools/make-soundtrack.sh),
# since data/soundtrack.mp3 is committed.
add_executable(quenzal-synth EXCLUDE_FROM_ALL
  ${CMAKE_CURRENT_LIST_DIR}/synth/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/synth/render.cpp
  ${CMAKE_CURRENT_LIST_DIR}/synth/instruments.cpp
  ${CMAKE_CURRENT_LIST_DIR}/synth/score.cpp)
target_compile_options(quenzal-synth PRIVATE -O2)
target_link_libraries(quenzal-synth PRIVATE PkgConfig::MPG123 m)
target_include_directories(quenzal-synth PRIVATE ${PROJECT_SOURCE_DIR}/demo)   # tempo.h
set_target_properties(quenzal-synth PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
