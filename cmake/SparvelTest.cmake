# The test programs. Every one is a prerequisite of the target sparvel_tests, so
# a build of that target alone builds what ctest runs and nothing else.
#
# SPARVEL_WINDOW_TESTS=OFF leaves out the tests of windows (programs that link Qt's
# GUI) and of the window layers' own plain classes (tests/ui_*, tests/wizards_*):
# the sanitizer build checks the code that handles bytes, threads and memory, every
# library below the windows, without building and running widget layouts and
# screen decisions. A test of the window layers marked BELOW_WINDOWS counts as
# one below them.
#
# SPARVEL_TSAN=ON (ThreadSanitizer) builds and runs only the test programs marked
# THREADED: those that start the program's own threads (the preview pipeline, the
# read-ahead workers, the run, polling and worker threads, the operator's acts,
# the board served on a thread of its own). Everything else runs on one thread
# and would only add to the build, which is the cost of this pass.
option(SPARVEL_WINDOW_TESTS "Build and run the tests of windows" ON)
option(SPARVEL_SKIP_SANITIZED_TESTS "Leave out the tests that the sanitizer tree runs" OFF)
#
# SPARVEL_SKIP_SANITIZED_TESTS=ON leaves out, the other way round, the test
# programs that a tree with SPARVEL_WINDOW_TESTS=OFF builds and runs: scripts/test
# sets it on the normal tree when the sanitizer pass runs those programs, so that
# each is built and run once. A test marked SHIPPED_BUILD_TOO stays: it checks
# results that must come out the same, step for step, from the compiler and
# optimiser the program ships with (GCC at the tree's level), which the
# sanitizer trees do not use. scripts/build turns it off again unless it is
# asked for.

# The test programs' own sources are compiled unoptimised, in the normal build as
# under AddressSanitizer: the optimiser took half of each compile of a test
# program, which is most of the build, and a test's own code is glue around the
# libraries, which keep the tree's level. The sanitizers instrument unoptimised
# code as fully. ThreadSanitizer keeps its -O1: its pass is small, and its long
# cases are slow enough already.
set(SPARVEL_TEST_COMPILE_OPTIONS -O0)
if(SPARVEL_TSAN)
  set(SPARVEL_TEST_COMPILE_OPTIONS "")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/SparvelLinks.cmake)
if(SPARVEL_BUILD_TESTS AND NOT TARGET sparvel_tests)
  add_custom_target(sparvel_tests)
endif()

# Whether the test program TARGET is built and registered in this build tree.
# Called once its directory is read, so every library it links is known.
function(_sparvel_test_wanted target out)
  set(${out} TRUE PARENT_SCOPE)
  get_target_property(kept ${target} SPARVEL_KEEP_WITHOUT_WINDOWS)
  get_target_property(threaded ${target} SPARVEL_THREADED)
  get_target_property(shipped_too ${target} SPARVEL_SHIPPED_BUILD_TOO)
  if(SPARVEL_TSAN AND NOT threaded)
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
    set(${out} FALSE PARENT_SCOPE)
    return()
  endif()
  if(NOT SPARVEL_WINDOW_TESTS OR SPARVEL_SKIP_SANITIZED_TESTS)
    # A test of windows: one that links Qt's GUI or tests a window layer,
    # unless it is kept below the windows.
    set(of_windows FALSE)
    if(NOT kept)
      get_target_property(dir ${target} SOURCE_DIR)
      sparvel_links_matching(${target} "^Qt6::(Gui|Widgets|OpenGL|OpenGLWidgets|Charts)$|qscintilla" gui)
      if(gui OR dir MATCHES "/tests/(ui|wizards)_[^/]*$")
        set(of_windows TRUE)
      endif()
    endif()
    if((NOT SPARVEL_WINDOW_TESTS AND of_windows)
       OR (SPARVEL_SKIP_SANITIZED_TESTS AND NOT of_windows AND NOT shipped_too))
      set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
      set(${out} FALSE PARENT_SCOPE)
    endif()
  endif()
endfunction()

function(_sparvel_register_gtest name)
  _sparvel_test_wanted(${name} wanted)
  if(NOT wanted)
    return()
  endif()
  add_dependencies(sparvel_tests ${name})
  get_target_property(threaded ${name} SPARVEL_THREADED)
  set(labels "")
  if(threaded)
    set(labels LABELS threaded)
  endif()
  # Under ThreadSanitizer the interpreter runs some ten times slower: the
  # pipeline's comparison of every thread layout with the sequential preview
  # takes minutes there.
  set(timeout 120)
  if(SPARVEL_TSAN)
    set(timeout 1800)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${timeout} ${labels})
endfunction()

# sparvel_add_test(NAME [BELOW_WINDOWS] [THREADED] [SHIPPED_BUILD_TOO] src... LIBS
# lib...): one GoogleTest executable, its cases registered with CTest one by one.
# BELOW_WINDOWS keeps a test of the window layers in the sanitizer build: it alone
# exercises a library below them, it reads bytes that come from outside the
# program, or it meets the program's threads. THREADED puts it in the
# ThreadSanitizer build. SHIPPED_BUILD_TOO keeps a test below the windows in the
# normal build as well (see above).
function(sparvel_add_test name)
  if(NOT SPARVEL_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "BELOW_WINDOWS;THREADED;SHIPPED_BUILD_TOO" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_options(${name} PRIVATE ${SPARVEL_TEST_COMPILE_OPTIONS})
  set_target_properties(${name} PROPERTIES SPARVEL_KEEP_WITHOUT_WINDOWS ${ARG_BELOW_WINDOWS}
    SPARVEL_THREADED ${ARG_THREADED} SPARVEL_SHIPPED_BUILD_TOO ${ARG_SHIPPED_BUILD_TOO}
    SPARVEL_TEST_PROGRAM TRUE)
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _sparvel_register_gtest ${name})")
endfunction()

# Registers the cases of the test program NAME one by one, so a failure names
# its case, each run with a display to itself: the wrapper runs the listing of
# the cases after the build on a fresh Xvfb, and each case on one of the few
# servers that the cases of a ctest run share, one case on a server at a time
# (the folder SPARVEL_DISPLAYS holds their slots). Each case is a process of
# its own, so no case keeps a window another made. The wrapper is the target's
# launcher (CROSSCOMPILING_EMULATOR, which gtest_discover_tests and add_test read
# on CMake before 3.28; TEST_LAUNCHER on later ones).
function(_sparvel_register_xvfb_test name)
  _sparvel_test_wanted(${name} wanted)
  if(NOT wanted)
    return()
  endif()
  add_dependencies(sparvel_tests ${name})
  set(launcher ${CMAKE_SOURCE_DIR}/tests/support/with-xvfb.sh)
  set_target_properties(${name} PROPERTIES
    CROSSCOMPILING_EMULATOR ${launcher} TEST_LAUNCHER ${launcher})
  get_property(properties DIRECTORY PROPERTY _sparvel_xvfb_properties_${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120
    ENVIRONMENT_MODIFICATION SPARVEL_DISPLAYS=set:${CMAKE_BINARY_DIR}/displays ${properties})
endfunction()

# sparvel_add_xvfb_test(NAME src... LIBS lib... [PROPERTIES prop value...]): a test
# program of windows whose cases each run on a display of their own (Xvfb, Qt on
# X11), for what needs a real window system or OpenGL. PROPERTIES are further
# properties of every case.
function(sparvel_add_xvfb_test name)
  if(NOT SPARVEL_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  target_compile_options(${name} PRIVATE ${SPARVEL_TEST_COMPILE_OPTIONS})
  set_target_properties(${name} PROPERTIES SPARVEL_TEST_PROGRAM TRUE)
  set_property(DIRECTORY PROPERTY _sparvel_xvfb_properties_${name} ${ARG_PROPERTIES})
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _sparvel_register_xvfb_test ${name})")
endfunction()
