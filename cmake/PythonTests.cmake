# ravelko_add_session_test(<name> COMMAND <args>... [ENVIRONMENT <var=value>...] [TIMEOUT <s>])
# A test that drives the real program on the test session's X server and
# sound server (tools/test-session.sh); it skips itself outside a session.
function(ravelko_add_session_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "COMMAND;ENVIRONMENT" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  add_test(NAME ${name} COMMAND ${ARG_COMMAND} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  set_tests_properties(${name} PROPERTIES
    LABELS e2e
    ENVIRONMENT "RAVELKO_PROGRAM=$<TARGET_FILE:ravelko>;PYTHONDONTWRITEBYTECODE=1;${ARG_ENVIRONMENT}"
    SKIP_REGULAR_EXPRESSION "skipped 'needs tools/test-session.sh"
    TIMEOUT ${ARG_TIMEOUT})
endfunction()

# Every <folder>/*_test.py as a session test named <prefix>_<file name>.
function(ravelko_add_session_tests prefix)
  file(GLOB scripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.py)
  foreach(script ${scripts})
    get_filename_component(module ${script} NAME_WE)
    ravelko_add_session_test(${prefix}_${module} COMMAND python3 -m unittest -v ${module})
  endforeach()
endfunction()
