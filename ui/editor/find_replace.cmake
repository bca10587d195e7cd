# Find and replace in the program editor, with its dialogs. Included by the
# editor's CMakeLists.
add_library(sparvel_find_replace STATIC
  ${CMAKE_CURRENT_LIST_DIR}/find_replace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/find_replace_dialogs.cpp
)
target_link_libraries(sparvel_find_replace
  PUBLIC sparvel_editor sparvel_editor_dialogs_core sparvel_kit sparvel_qt_platform
         Qt6::Widgets)
