# cmake -DSOURCE=<project> -DSCRATCH=<folder> -DGENERATOR=<generator> -P default_build_type.cmake
# Configures the project in a scratch folder (no tests, no benchmarks: only
# the configure matters) and reads the build type it chose.
function(configured_build_type out)
  file(REMOVE_RECURSE ${SCRATCH})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${SCRATCH} -G ${GENERATOR}
            -DRAVELKO_TESTS=OFF -DRAVELKO_BENCH=OFF ${ARGN}
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "configure failed: ${errors}")
  endif()
  load_cache(${SCRATCH} READ_WITH_PREFIX cached_ CMAKE_BUILD_TYPE)
  set(${out} "${cached_CMAKE_BUILD_TYPE}" PARENT_SCOPE)
endfunction()

configured_build_type(none)
configured_build_type(named -DCMAKE_BUILD_TYPE=Debug)
file(REMOVE_RECURSE ${SCRATCH})
if(NOT none STREQUAL "Release" OR NOT named STREQUAL "Debug")
  message(FATAL_ERROR "build types: none given -> '${none}' (want Release), Debug -> '${named}'")
endif()
