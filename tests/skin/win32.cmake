# The skin's tests on Windows, once there is a SkinH_EL.dll to carry.
if(NOT TARGET ravelko_skin)
  return()
endif()

# The format and the look against the carried skins.
ravelko_windows_test(skin_format_tests SOURCES she_reader_test.cpp skin_look_test.cpp
  LIBS ravelko_skin ravelko_she_format)

# Stand-ins for SkinH_EL.dll, real DLLs with their own static runtime: one
# that records its SkinH_AttachRes calls, one without that export, and the
# recorder under the library's own name in a folder that only the
# search-path tests put on the DLL search.
set(doubles ${CMAKE_CURRENT_BINARY_DIR}/doubles)
set(search_dir ${CMAKE_CURRENT_BINARY_DIR}/search_path)
add_library(skin_attach_recorder MODULE doubles/attach_recorder.cpp)
add_library(skin_no_export MODULE doubles/no_export.cpp)
add_library(skin_searched_recorder MODULE doubles/attach_recorder.cpp)
set_target_properties(skin_attach_recorder skin_no_export PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY ${doubles})
set_target_properties(skin_searched_recorder PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY ${search_dir} PREFIX "" OUTPUT_NAME SkinH_EL SUFFIX .dll)

# The tests run under Wine, whose drive Z: is the build machine's root.
ravelko_windows_test(skin_installer_tests
  SOURCES skin_installer_test.cpp skin_installer_win32_test.cpp library_entry_win32.cpp
          loaded_library_win32.cpp
  LIBS ravelko_skin
  DEFINITIONS ATTACH_RECORDER="Z:$<TARGET_FILE:skin_attach_recorder>"
              NO_EXPORT_LIBRARY="Z:$<TARGET_FILE:skin_no_export>")
add_dependencies(skin_installer_tests skin_attach_recorder skin_no_export)

# A main of its own: it puts the folder on the DLL search before the tests.
add_executable(skin_search_path_tests skin_search_path_test.cpp skin_search_path_main_win32.cpp
  loaded_library_win32.cpp)
target_link_libraries(skin_search_path_tests PRIVATE ravelko_skin GTest::gtest)
add_dependencies(skin_search_path_tests skin_searched_recorder)
target_compile_definitions(skin_search_path_tests PRIVATE
  SEARCH_DIR="Z:${search_dir}"
  SEARCHED_LIBRARY="Z:$<TARGET_FILE:skin_searched_recorder>")
add_test(NAME windows.skin_search_path_tests COMMAND skin_search_path_tests)
set_tests_properties(windows.skin_search_path_tests PROPERTIES LABELS windows TIMEOUT 300)

# Starts up to the skin with the real library and the real fatal box, which
# Wine shows on the test session's display.
add_executable(skin_start skin_start_win32.cpp)
target_link_libraries(skin_start PRIVATE ravelko_skin shell32)
set_target_properties(skin_start PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
ravelko_windows_test(skin_start_tests SOURCES skin_start_win32_test.cpp
  LIBS ravelko_platform
  DEFINITIONS SKIN_START="Z:$<TARGET_FILE:skin_start>"
              BUILT_LIBRARY="Z:$<TARGET_FILE:skinh_el>")
add_dependencies(skin_start_tests skin_start)
