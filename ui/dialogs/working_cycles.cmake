# The working-cycle dialog.
add_library(sparvel_working_cycles_dialog STATIC
  ${CMAKE_CURRENT_LIST_DIR}/working_cycles_dialog.cpp)
target_include_directories(sparvel_working_cycles_dialog PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(sparvel_working_cycles_dialog PUBLIC sparvel_kit Qt6::Widgets)
