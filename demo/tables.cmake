# The music tables: analysed from data/soundtrack.mp3 at build time and
# embedded with .incbin, so no huge generated source is compiled. A cross
# build runs the build machine's analyzer, given as QUENZAL_ANALYZE.
set(MUSIC_TABLES_BIN ${CMAKE_BINARY_DIR}/music_tables.bin)
set(MUSIC_TABLES_ASM ${CMAKE_BINARY_DIR}/music_tables.S)
if(TARGET analyze)
  set(MUSIC_ANALYZER analyze)
  set(MUSIC_ANALYZER_DEPENDS analyze)
else()
  set(QUENZAL_ANALYZE "" CACHE FILEPATH "The build machine's tools/analyze, for cross builds")
  if(NOT EXISTS "${QUENZAL_ANALYZE}")
    message(FATAL_ERROR "A cross build needs -DQUENZAL_ANALYZE=<native build>/tools/analyze")
  endif()
  set(MUSIC_ANALYZER ${QUENZAL_ANALYZE})
  set(MUSIC_ANALYZER_DEPENDS ${QUENZAL_ANALYZE})
endif()
# Byte sizes of the three tables inside the blob (see tables.h for the shapes).
math(EXPR SPECTRUM_TABLE_BYTES "5348 * 511 * 4")
math(EXPR BAND_TABLE_BYTES "5445 * 4 * 4")
math(EXPR BIN_WEIGHTS_BYTES "512 * 4")
math(EXPR BAND_TABLE_OFFSET "${SPECTRUM_TABLE_BYTES}")
math(EXPR BIN_WEIGHTS_OFFSET "${SPECTRUM_TABLE_BYTES} + ${BAND_TABLE_BYTES}")
add_custom_command(OUTPUT ${MUSIC_TABLES_BIN}
  COMMAND ${MUSIC_ANALYZER} ${PROJECT_SOURCE_DIR}/data/soundtrack.mp3 ${MUSIC_TABLES_BIN}
  DEPENDS ${MUSIC_ANALYZER_DEPENDS} ${PROJECT_SOURCE_DIR}/data/soundtrack.mp3
  COMMENT "Analysing data/soundtrack.mp3 into the music tables"
  VERBATIM)
# The object format decides the directives: ELF (sizes, types, the stack
# note) or PE, where 32-bit x86 prefixes every symbol with an underscore.
if(WIN32)
  set(TABLES_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/tables_pe.S.in)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(SYMBOL_PREFIX "_")
  else()
    set(SYMBOL_PREFIX "")
  endif()
else()
  set(TABLES_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/tables_elf.S.in)
endif()
configure_file(${TABLES_TEMPLATE} ${MUSIC_TABLES_ASM} @ONLY)
set_source_files_properties(${MUSIC_TABLES_ASM} PROPERTIES OBJECT_DEPENDS ${MUSIC_TABLES_BIN})
target_sources(demo PRIVATE ${MUSIC_TABLES_ASM} ${MUSIC_TABLES_BIN})
