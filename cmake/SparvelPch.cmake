# Precompiled headers shared between targets: the Qt Widgets headers the windows
# include, GoogleTest's, and both together for the tests of windows (compiled
# with the test programs' options), made once each. Parsing them was most of
# each compile of a window or a test. A precompiled header is only valid with the
# compiler options it was made with, which the targets sharing it have in common
# (executables and libraries alike end in Qt's -fPIC; test programs are all
# executables); where it is not, GCC says so (-Winvalid-pch) and parses the
# headers instead.
include(${CMAKE_CURRENT_LIST_DIR}/SparvelLinks.cmake)

# Every target of the project that links a library matching REGEX, none matching
# the optional third argument, and has no precompiled header yet reuses that of
# PCH_TARGET: the test programs (sparvel_add_test, sparvel_add_xvfb_test) when
# TESTS is TRUE, compiled with options of their own, and every other target when
# it is FALSE.
function(_sparvel_reuse_pch pch_target tests regex)
  sparvel_all_targets(targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(test_program ${target} SPARVEL_TEST_PROGRAM)
    if(NOT test_program)
      set(test_program FALSE)
    endif()
    if(target STREQUAL pch_target OR own OR reused OR NOT test_program STREQUAL tests
       OR NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    sparvel_links_matching(${target} "${regex}" links)
    set(excluded FALSE)
    if(links AND ARGC GREATER 3)
      sparvel_links_matching(${target} "${ARGV3}" excluded)
    endif()
    if(links AND NOT excluded)
      target_precompile_headers(${target} REUSE_FROM ${pch_target})
    endif()
  endforeach()
endfunction()

function(_sparvel_share_pch)
  set(empty ${CMAKE_BINARY_DIR}/sparvel_pch.cpp)
  file(CONFIGURE OUTPUT ${empty} CONTENT "")
  find_package(Qt6 QUIET COMPONENTS Widgets)
  set(qt_headers
    <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QDir> <QEvent>
    <QGridLayout> <QGroupBox> <QHBoxLayout> <QHeaderView> <QImage> <QKeyEvent>
    <QLabel> <QLineEdit> <QPainter> <QPushButton> <QSlider> <QString> <QTabWidget>
    <QTimer> <QToolButton> <QTreeWidget> <QVBoxLayout> <QWidget>)
  set(std_headers <functional> <map> <memory> <optional> <string> <vector>)
  if(SPARVEL_BUILD_GUI AND TARGET Qt6::Widgets)
    add_library(sparvel_qt_pch STATIC ${empty})
    target_link_libraries(sparvel_qt_pch PRIVATE Qt6::Widgets)
    target_precompile_headers(sparvel_qt_pch PRIVATE ${qt_headers} ${std_headers})
    _sparvel_reuse_pch(sparvel_qt_pch FALSE "^Qt6::Widgets$")
  endif()
  if(SPARVEL_BUILD_TESTS)
    # Executables, compiled as the test programs are: one for those of windows,
    # which also carries GoogleTest, and one for the others.
    if(SPARVEL_BUILD_GUI AND TARGET Qt6::Widgets)
      add_executable(sparvel_qt_test_pch ${empty})
      target_link_libraries(sparvel_qt_test_pch PRIVATE Qt6::Widgets GTest::gtest GTest::gtest_main)
      target_compile_options(sparvel_qt_test_pch PRIVATE ${SPARVEL_TEST_COMPILE_OPTIONS})
      target_precompile_headers(sparvel_qt_test_pch PRIVATE
        ${qt_headers} <gtest/gtest.h> ${std_headers})
      _sparvel_reuse_pch(sparvel_qt_test_pch TRUE "^Qt6::Widgets$")
    endif()
    add_executable(sparvel_gtest_pch ${empty})
    target_link_libraries(sparvel_gtest_pch PRIVATE GTest::gtest GTest::gtest_main)
    target_compile_options(sparvel_gtest_pch PRIVATE ${SPARVEL_TEST_COMPILE_OPTIONS})
    target_precompile_headers(sparvel_gtest_pch PRIVATE <gtest/gtest.h> ${std_headers})
    # Qt makes the programs linking it -fPIC, which this header is not.
    _sparvel_reuse_pch(sparvel_gtest_pch TRUE "^GTest::gtest$" "^Qt6::")
  endif()
endfunction()

option(SPARVEL_PCH "Share precompiled headers between targets" ON)
if(SPARVEL_PCH)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _sparvel_share_pch)
endif()
