# The CAM job folder and the update check: the Qt-free decisions, then the
# update window with its fetch and the job folder's chooser.
add_library(sparvel_updates_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/cam_job_folder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/update_list.cpp
)
target_include_directories(sparvel_updates_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(sparvel_updates_core PUBLIC sparvel_platform)

find_package(Qt6 REQUIRED COMPONENTS Widgets Network)
add_library(sparvel_updates STATIC
  ${CMAKE_CURRENT_LIST_DIR}/web_update_fetch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/check_updates_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cam_job_browse.cpp
)
target_link_libraries(sparvel_updates
  PUBLIC sparvel_updates_core sparvel_kit Qt6::Widgets Qt6::Network
  PRIVATE sparvel_qt_platform)
