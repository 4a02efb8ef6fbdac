# Tests of the shell's side windows and the disabler.
quorvel_logic_test(test_disabler ${CMAKE_CURRENT_LIST_DIR}/disabler_test.cpp)
quorvel_ui_test(test_side_windows ${CMAKE_CURRENT_LIST_DIR}/side_windows_test.cpp)
