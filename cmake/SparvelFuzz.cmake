# sparvel_add_fuzzer(NAME SOURCES ... LIBS ...): a libFuzzer target, built only
# when SPARVEL_FUZZ is on (with clang). scripts/test runs each for a few seconds.
function(sparvel_add_fuzzer name)
  if(NOT SPARVEL_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY SPARVEL_FUZZERS ${name})
endfunction()
