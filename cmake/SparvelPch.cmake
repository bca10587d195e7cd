# Precompiled headers shared between targets: the Qt Widgets headers the windows
# include and GoogleTest's, compiled once each. Parsing them was most of each
# compile of a window or a test. A precompiled header is only valid with the
# compiler options it was made with, which the targets sharing it have in common
# (executables and libraries alike end in Qt's -fPIC; test programs are all
# executables); where it is not, GCC says so (-Winvalid-pch) and parses the
# headers instead.
include(${CMAKE_CURRENT_LIST_DIR}/SparvelLinks.cmake)

# Every target of the project that links a library matching REGEX, none matching
# the optional third argument, and has no precompiled header yet reuses that of
# PCH_TARGET.
function(_sparvel_reuse_pch pch_target regex)
  sparvel_all_targets(targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(target STREQUAL pch_target OR own OR reused
       OR NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    sparvel_links_matching(${target} "${regex}" links)
    set(excluded FALSE)
    if(links AND ARGC GREATER 2)
      sparvel_links_matching(${target} "${ARGV2}" excluded)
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
  if(SPARVEL_BUILD_GUI AND TARGET Qt6::Widgets)
    add_library(sparvel_qt_pch STATIC ${empty})
    target_link_libraries(sparvel_qt_pch PRIVATE Qt6::Widgets)
    target_precompile_headers(sparvel_qt_pch PRIVATE
      <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QDir> <QEvent>
      <QGridLayout> <QGroupBox> <QHBoxLayout> <QHeaderView> <QImage> <QKeyEvent>
      <QLabel> <QLineEdit> <QPainter> <QPushButton> <QSlider> <QString> <QTabWidget>
      <QTimer> <QToolButton> <QTreeWidget> <QVBoxLayout> <QWidget>
      <functional> <map> <memory> <optional> <string> <vector>)
    _sparvel_reuse_pch(sparvel_qt_pch "^Qt6::Widgets$")
  endif()
  if(SPARVEL_BUILD_TESTS)
    # An executable, compiled as the test programs are.
    add_executable(sparvel_gtest_pch ${empty})
    target_link_libraries(sparvel_gtest_pch PRIVATE GTest::gtest GTest::gtest_main)
    target_precompile_headers(sparvel_gtest_pch PRIVATE
      <gtest/gtest.h> <functional> <map> <memory> <optional> <string> <vector>)
    # Qt makes the programs linking it -fPIC, which this header is not.
    _sparvel_reuse_pch(sparvel_gtest_pch "^GTest::gtest$" "^Qt6::")
  endif()
endfunction()

option(SPARVEL_PCH "Share precompiled headers between targets" ON)
if(SPARVEL_PCH)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _sparvel_share_pch)
endif()
