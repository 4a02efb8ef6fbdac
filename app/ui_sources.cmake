target_sources(quorvel_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/app_context.h
  ${CMAKE_CURRENT_LIST_DIR}/advanced_opener.h
  ${CMAKE_CURRENT_LIST_DIR}/controls.cpp ${CMAKE_CURRENT_LIST_DIR}/controls.h
  ${CMAKE_CURRENT_LIST_DIR}/field_events.cpp ${CMAKE_CURRENT_LIST_DIR}/field_events.h
  ${CMAKE_CURRENT_LIST_DIR}/spin_buttons.cpp ${CMAKE_CURRENT_LIST_DIR}/spin_buttons.h
  ${CMAKE_CURRENT_LIST_DIR}/messages.cpp ${CMAKE_CURRENT_LIST_DIR}/messages.h
  ${CMAKE_CURRENT_LIST_DIR}/window_registry.cpp ${CMAKE_CURRENT_LIST_DIR}/window_registry.h
  ${CMAKE_CURRENT_LIST_DIR}/main_window.cpp ${CMAKE_CURRENT_LIST_DIR}/main_window.h
  ${CMAKE_CURRENT_LIST_DIR}/window_catalog.cpp ${CMAKE_CURRENT_LIST_DIR}/window_catalog.h)
# Side windows of the shell:
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/side_windows.cmake)
  include(${CMAKE_CURRENT_LIST_DIR}/side_windows.cmake)
endif()
