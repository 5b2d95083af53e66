# floravin_embed_file(TARGET <target> INPUT <file> FUNCTION <name> [NAMESPACE <ns>])
#
# Compiles the bytes of INPUT into TARGET as `std::string_view NAMESPACE::FUNCTION()`, so the
# program reads nothing from disk at run time. The source is regenerated whenever INPUT changes.
set(FLORAVIN_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/FloravinEmbedScript.cmake)

function(floravin_embed_file)
  cmake_parse_arguments(ARG "" "TARGET;INPUT;FUNCTION;NAMESPACE" "" ${ARGN})
  if(NOT ARG_NAMESPACE)
    set(ARG_NAMESPACE floravin)
  endif()
  get_filename_component(input ${ARG_INPUT} ABSOLUTE)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/embedded_${ARG_FUNCTION}.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output}
            -DFUNCTION=${ARG_FUNCTION} -DNAMESPACE=${ARG_NAMESPACE} -P ${FLORAVIN_EMBED_SCRIPT}
    DEPENDS ${input} ${FLORAVIN_EMBED_SCRIPT}
    COMMENT "Embedding ${ARG_INPUT}"
    VERBATIM)
  # The rule belongs to this directory; a target here makes it run before TARGET builds.
  add_custom_target(${ARG_FUNCTION}_embedded DEPENDS ${output})
  add_dependencies(${ARG_TARGET} ${ARG_FUNCTION}_embedded)
  target_sources(${ARG_TARGET} PRIVATE ${output})
endfunction()
