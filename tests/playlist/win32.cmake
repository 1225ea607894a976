# The playlist's tests on Windows. The file tests that every system shares
# run with the rest; the ones that start this program again as a child
# process (two writers at once, a writer terminated halfway, a lock held by
# another process) have a main of their own that runs a child's mode.
ravelko_windows_test(playlist_tests
  SOURCES scan_test.cpp profile_test.cpp windows_playlist_test.cpp
          playlist_file_test.cpp file_replacement_test.cpp read_only_file_win32.cpp
  LIBS ravelko_playlist)

add_executable(playlist_process_tests
  process_tests_main_win32.cpp
  child_process_win32.cpp
  two_processes_check.cpp
  two_processes_win32_test.cpp
  crash_safety_check.cpp
  crash_safety_win32_test.cpp
  file_replacement_win32_test.cpp)
target_link_libraries(playlist_process_tests PRIVATE ravelko_playlist GTest::gtest shell32)
add_test(NAME windows.playlist_process_tests COMMAND playlist_process_tests)
set_tests_properties(windows.playlist_process_tests PROPERTIES LABELS windows TIMEOUT 300)

# Makes real (hidden) windows: Wine needs the test session's X server.
ravelko_windows_test(playlist_panel_win32_tests SOURCES playlist_panel_win32_test.cpp
  LIBS ravelko_playlist_panel DEFINITIONS UNICODE _UNICODE)
