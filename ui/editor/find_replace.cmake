# Find and replace in the program editor, with its dialogs. Included by the
# editor's CMakeLists. The comparison of search arguments is Qt-free.
add_library(sparvel_search_options STATIC ${CMAKE_CURRENT_LIST_DIR}/search_options.cpp)
target_include_directories(sparvel_search_options PUBLIC ${CMAKE_SOURCE_DIR})

add_library(sparvel_find_replace STATIC
  ${CMAKE_CURRENT_LIST_DIR}/find_replace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/find_replace_dialogs.cpp
)
target_link_libraries(sparvel_find_replace
  PUBLIC sparvel_editor sparvel_search_options sparvel_kit sparvel_qt_platform
         Qt6::Widgets)
