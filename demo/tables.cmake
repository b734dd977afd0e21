# The music tables: analysed from data/soundtrack.mp3 at build time and
# embedded with .incbin, so no huge generated source is compiled.
set(MUSIC_TABLES_BIN ${CMAKE_BINARY_DIR}/music_tables.bin)
set(MUSIC_TABLES_ASM ${CMAKE_BINARY_DIR}/music_tables.S)
# Byte sizes of the three tables inside the blob (see tables.h for the shapes).
math(EXPR SPECTRUM_TABLE_BYTES "5348 * 511 * 4")
math(EXPR BAND_TABLE_BYTES "5445 * 4 * 4")
math(EXPR BIN_WEIGHTS_BYTES "512 * 4")
math(EXPR BAND_TABLE_OFFSET "${SPECTRUM_TABLE_BYTES}")
math(EXPR BIN_WEIGHTS_OFFSET "${SPECTRUM_TABLE_BYTES} + ${BAND_TABLE_BYTES}")
add_custom_command(OUTPUT ${MUSIC_TABLES_BIN}
  COMMAND analyze ${PROJECT_SOURCE_DIR}/data/soundtrack.mp3 ${MUSIC_TABLES_BIN}
  DEPENDS analyze ${PROJECT_SOURCE_DIR}/data/soundtrack.mp3
  COMMENT "Analysing data/soundtrack.mp3 into the music tables"
  VERBATIM)
configure_file(${CMAKE_CURRENT_LIST_DIR}/tables.S.in ${MUSIC_TABLES_ASM} @ONLY)
set_source_files_properties(${MUSIC_TABLES_ASM} PROPERTIES OBJECT_DEPENDS ${MUSIC_TABLES_BIN})
target_sources(demo PRIVATE ${MUSIC_TABLES_ASM} ${MUSIC_TABLES_BIN})
