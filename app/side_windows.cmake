# The shell's side windows (splash, about, web update, defaults, help) and the disabler.
target_sources(quorvel_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/splash_window.cpp ${CMAKE_CURRENT_LIST_DIR}/splash_window.h
  ${CMAKE_CURRENT_LIST_DIR}/about_window.cpp ${CMAKE_CURRENT_LIST_DIR}/about_window.h
  ${CMAKE_CURRENT_LIST_DIR}/web_update_window.cpp ${CMAKE_CURRENT_LIST_DIR}/web_update_window.h
  ${CMAKE_CURRENT_LIST_DIR}/defaults_window.cpp ${CMAKE_CURRENT_LIST_DIR}/defaults_window.h
  ${CMAKE_CURRENT_LIST_DIR}/help_window.cpp ${CMAKE_CURRENT_LIST_DIR}/help_window.h
  ${CMAKE_CURRENT_LIST_DIR}/artwork.cpp ${CMAKE_CURRENT_LIST_DIR}/artwork.h
  ${CMAKE_CURRENT_LIST_DIR}/disabler_ui.cpp ${CMAKE_CURRENT_LIST_DIR}/disabler_ui.h)
target_sources(quorvel_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/disabler.cpp ${CMAKE_CURRENT_LIST_DIR}/disabler.h)
if(WIN32)
  # The Windows registry backend (RegOpenKeyA, RegDeleteValueA, RegCloseKey, in advapi32).
  target_sources(quorvel_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/registry_win.cpp)
  target_link_libraries(quorvel_core PUBLIC advapi32)
endif()
