# The user-variable windows, the maintenance window and the tool-length
# measuring window. The measuring sequence and the grids' cell decisions are
# Qt-free beside them.
add_library(sparvel_user_windows_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/tool_measure_sequence.cpp
  ${CMAKE_CURRENT_LIST_DIR}/user_variable_cells.cpp
)
target_include_directories(sparvel_user_windows_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(sparvel_user_windows_core PUBLIC sparvel_machine sparvel_settings sparvel_platform)

add_library(sparvel_user_windows STATIC
  ${CMAKE_CURRENT_LIST_DIR}/variable_grid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/user_variable_models.cpp
  ${CMAKE_CURRENT_LIST_DIR}/user_variable_windows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/maintenance_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tool_lib_window.cpp
)
target_link_libraries(sparvel_user_windows PUBLIC
  sparvel_user_windows_core sparvel_kit Qt6::Widgets)
