# ravelko_embed(<target> <symbol> <file> [DEPENDS <target>...])
# Compiles <file> into <target> as
#   extern const unsigned char <symbol>[]; extern const std::size_t <symbol>Size;
set(RAVELKO_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_file.cmake)

function(ravelko_embed target symbol file)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded_${symbol}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${file} -DOUTPUT=${out} -DSYMBOL=${symbol}
            -P ${RAVELKO_EMBED_SCRIPT}
    DEPENDS ${file} ${RAVELKO_EMBED_SCRIPT} ${ARG_DEPENDS}
    COMMENT "Embedding ${symbol}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
