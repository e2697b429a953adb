# Small binary files (icons, faces) compiled in as byte arrays. Large content goes
# through the asset embedder instead.
#
#   talvo_embed_files(OUTPUT <file.cpp> NAMESPACE <ns> FILES <symbol> <path> [<symbol> <path> ...])
# defines, in namespace <ns>, `std::span<const std::uint8_t> <symbol>()` for each file.
function(talvo_embed_files)
  cmake_parse_arguments(ARG "" "OUTPUT;NAMESPACE" "FILES" ${ARGN})
  set(args)
  set(deps)
  list(LENGTH ARG_FILES n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET ARG_FILES ${i} symbol)
    list(GET ARG_FILES ${j} path)
    list(APPEND args "${symbol}=${path}")
    list(APPEND deps "${path}")
  endforeach()
  string(REPLACE ";" "|" joined "${args}")
  add_custom_command(
    OUTPUT ${ARG_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${ARG_OUTPUT} -DNAMESPACE=${ARG_NAMESPACE} "-DFILES=${joined}"
            -P ${CMAKE_SOURCE_DIR}/cmake/embed_files_run.cmake
    DEPENDS ${deps} ${CMAKE_SOURCE_DIR}/cmake/embed_files_run.cmake
    COMMENT "Embedding ${ARG_NAMESPACE} files"
    VERBATIM)
endfunction()
