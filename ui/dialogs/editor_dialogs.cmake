# The editor's helpers: the feed finder, the position dialog and the log
# window. What they decide is Qt-free.
add_library(sparvel_editor_dialogs_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/feed_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/log_text.cpp
)
target_include_directories(sparvel_editor_dialogs_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(sparvel_editor_dialogs_core PUBLIC sparvel_toolpath_model sparvel_platform)

add_library(sparvel_editor_dialogs STATIC
  ${CMAKE_CURRENT_LIST_DIR}/feed_finder_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/position_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/log_window.cpp
)
target_link_libraries(sparvel_editor_dialogs
  PUBLIC sparvel_editor_dialogs_core sparvel_editor sparvel_kit sparvel_machine
         Qt6::Widgets)
