# Every tests/windows/*_test.py as a session test named windows.e2e_<file name>:
# the Windows program run with `wine` on the test session's X server and
# sound server (tools/test-session.sh), skipped outside a session or
# without Wine. Each test class works in a Wine prefix of its own, a copy of
# one the session boots once.

# Asks Windows, from inside the prefix, what X cannot show. It stays out of
# the program's folder, which the tests copy.
add_executable(wine_probe wine_probe.c)
target_link_libraries(wine_probe PRIVATE shell32)
set_target_properties(wine_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})

file(GLOB scripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.py)
foreach(script ${scripts})
  get_filename_component(module ${script} NAME_WE)
  # PYTHONPATH: the Linux end-to-end tests' tools, and the Linux tests some
  # of these run under Wine.
  ravelko_add_session_test(windows.e2e_${module}
    COMMAND python3 -m unittest -v ${module}
    ENVIRONMENT "RAVELKO_WINE_PROBE=$<TARGET_FILE:wine_probe>;PYTHONPATH=${CMAKE_SOURCE_DIR}/tests/e2e:${CMAKE_SOURCE_DIR}/tests/clips"
    TIMEOUT 900)
  set_property(TEST windows.e2e_${module} APPEND PROPERTY LABELS windows)
endforeach()
