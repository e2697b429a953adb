# The one way small files are compiled in: icons and faces as bytes, page scripts and
# pages as text. The web front itself goes through the asset embedder (compressed, with a
# perfect-hash table) instead.
#
#   talvo_embed_files(OUTPUT <file.cpp> NAMESPACE <ns>
#                     [FILES <symbol> <path> ...] [TEXTS <symbol> <path> ...])
# defines, in namespace <ns>, `std::span<const std::uint8_t> <symbol>()` for each of FILES
# and `std::string_view <symbol>()` for each of TEXTS (followed by a NUL, so .data() can go
# to C APIs). Declare them where they are used. A missing file is a build error.
function(talvo_embed_files)
  cmake_parse_arguments(ARG "" "OUTPUT;NAMESPACE" "FILES;TEXTS" ${ARGN})
  if(NOT ARG_OUTPUT OR NOT ARG_NAMESPACE)
    message(FATAL_ERROR "talvo_embed_files: OUTPUT and NAMESPACE are required")
  endif()
  set(args)
  set(deps)
  foreach(kind FILES TEXTS)
    set(list ${ARG_${kind}})
    list(LENGTH list n)
    if(n EQUAL 0)
      continue()
    endif()
    math(EXPR odd "${n} % 2")
    if(odd)
      message(FATAL_ERROR "talvo_embed_files: ${kind} takes pairs of a symbol and a path")
    endif()
    math(EXPR last "${n} - 1")
    foreach(i RANGE 0 ${last} 2)
      math(EXPR j "${i} + 1")
      list(GET list ${i} symbol)
      list(GET list ${j} path)
      if(NOT EXISTS ${path})
        message(FATAL_ERROR "talvo_embed_files: ${path} does not exist")
      endif()
      list(APPEND args "${kind}:${symbol}=${path}")
      list(APPEND deps "${path}")
    endforeach()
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
