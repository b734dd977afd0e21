# The music tables: analysed from data/soundtrack.mp3 at build time, packed
# (demo/tables_pack.h) and embedded with .incbin; the demo expands them at
# start-up. A cross build runs the build machine's analyzer, given as
# QUENZAL_ANALYZE. A native build also keeps the tables as computed
# (music_tables.raw), which the tests hold the expansion to.
set(MUSIC_TABLES_BIN ${CMAKE_BINARY_DIR}/music_tables.pack)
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
set(MUSIC_TABLES_OUTPUTS ${MUSIC_TABLES_BIN})
set(MUSIC_TABLES_RAW_ARGS)
if(NOT CMAKE_CROSSCOMPILING)
  list(APPEND MUSIC_TABLES_OUTPUTS ${CMAKE_BINARY_DIR}/music_tables.raw)
  set(MUSIC_TABLES_RAW_ARGS --raw ${CMAKE_BINARY_DIR}/music_tables.raw)
endif()
# The shapes (demo/table_sizes.h) and the steps are compiled into the
# analyzer and the demo; the blob carries them and the demo checks them.
add_custom_command(OUTPUT ${MUSIC_TABLES_OUTPUTS}
  COMMAND ${MUSIC_ANALYZER} ${PROJECT_SOURCE_DIR}/data/soundtrack.mp3 ${MUSIC_TABLES_BIN} ${MUSIC_TABLES_RAW_ARGS}
  DEPENDS ${MUSIC_ANALYZER_DEPENDS} ${PROJECT_SOURCE_DIR}/data/soundtrack.mp3
  COMMENT "Analysing data/soundtrack.mp3 into the packed music tables"
  VERBATIM)
# The object format decides the directives: ELF (sizes, types, the stack
# note), PE, where 32-bit x86 prefixes every symbol with an underscore, or
# WebAssembly's.
if(EMSCRIPTEN)
  set(TABLES_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/tables_wasm.S.in)
elseif(WIN32)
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
target_sources(demo PRIVATE ${MUSIC_TABLES_ASM} ${MUSIC_TABLES_OUTPUTS})
