# SkinH_EL.dll for Windows: a real DLL exporting SkinH_AttachRes alone, with
# its own static runtime so that it needs nothing beside it. It lives in a
# folder of its own, not next to the program: the program writes it there.
set(RAVELKO_SKIN_LIBRARY_DIR ${CMAKE_BINARY_DIR}/skin_library)
add_library(skinh_el MODULE library/skin_library_win32.cpp)
target_link_libraries(skinh_el PRIVATE ravelko_she_format gdi32 user32)
target_compile_definitions(skinh_el PRIVATE UNICODE _UNICODE)
target_link_options(skinh_el PRIVATE -static -static-libgcc -static-libstdc++
  $<$<NOT:$<CONFIG:Debug>>:-s>)
set_target_properties(skinh_el PROPERTIES
  PREFIX "" OUTPUT_NAME SkinH_EL SUFFIX .dll
  LIBRARY_OUTPUT_DIRECTORY ${RAVELKO_SKIN_LIBRARY_DIR})
