# Fails when a text the program passes to translate(), _(), qtr() or Qt's tr() as a literal
# has no entry in the English catalogue (and so, through the locale_*_matches_* tests,
# in none): that text would stay English in Italian and German.
# Usage: cmake -DROOT=<source dir> -DOUT=<work file> -P check_source_texts.cmake
set(folders platform controller_library board_sim interpreter toolpath machine config run ui_base ui
    wizards tools)
set(sources)
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE found RELATIVE ${ROOT} ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h)
  list(APPEND sources ${found})
endforeach()
list(SORT sources)

find_program(XGETTEXT xgettext REQUIRED)
find_program(MSGCMP msgcmp REQUIRED)
# With a header the extracted texts are written in UTF-8; without one xgettext
# writes ASCII and drops every other character ("Velocity °/min" would be looked
# up as "Velocity /min").
execute_process(
  COMMAND ${XGETTEXT} --language=C++ --from-code=UTF-8 -k -k_ -ktranslate -ktr -kqtr -kN_ -kQT_TR_NOOP
          --force-po -o ${OUT} ${sources}
  WORKING_DIRECTORY ${ROOT}
  RESULT_VARIABLE extracted)
if(NOT extracted EQUAL 0)
  message(FATAL_ERROR "xgettext could not read the sources")
endif()
execute_process(
  COMMAND ${MSGCMP} ${ROOT}/locale/en/default.po ${OUT}
  RESULT_VARIABLE compared
  ERROR_VARIABLE report)
# msgcmp also warns about catalogue entries built at run time (log lines); only
# missing texts matter.
string(REGEX MATCHALL "[^\n]*this message is used but not defined[^\n]*" missing "${report}")
if(NOT compared EQUAL 0 OR missing)
  list(JOIN missing "\n" lines)
  if(NOT lines)
    set(lines "${report}")
  endif()
  message(FATAL_ERROR "texts passed to translation without a catalogue entry (the lines of "
                      "${OUT} named here give each text and where it is used):\n${lines}")
endif()
