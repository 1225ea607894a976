# SkinH_EL.dll for Windows, the skin catalogue and the installer.

if(NOT TARGET ravelko_she_format)
  add_library(ravelko_she_format STATIC
    library/she_format.cpp
    library/she_reader.cpp
    library/she_writer.cpp
    library/skin_look.cpp)
endif()

# The library itself: a real DLL exporting SkinH_AttachRes alone, with its
# own static runtime so that it needs nothing beside it. It lives in a
# folder of its own, not next to the program: the program writes it there.
set(RAVELKO_SKIN_LIBRARY_DIR ${CMAKE_BINARY_DIR}/skin_library)
add_library(skinh_el MODULE library/skin_library_win32.cpp)
target_link_libraries(skinh_el PRIVATE ravelko_she_format gdi32 user32)
target_link_options(skinh_el PRIVATE -static -static-libgcc -static-libstdc++
  $<$<NOT:$<CONFIG:Debug>>:-s>)
set_target_properties(skinh_el PROPERTIES
  PREFIX "" OUTPUT_NAME SkinH_EL SUFFIX .dll
  LIBRARY_OUTPUT_DIRECTORY ${RAVELKO_SKIN_LIBRARY_DIR})

# The catalogue carried in the program and the installer that uses it.
add_library(ravelko_skin_win32 STATIC
  skin_catalogue.cpp
  skin_installer.cpp
  library_file_win32.cpp)
target_link_libraries(ravelko_skin_win32 PUBLIC ravelko_platform PRIVATE ravelko_ui_win32)
foreach(n RANGE 1 33)
  string(LENGTH "${n}" digits)
  if(digits EQUAL 1)
    set(n "0${n}")
  endif()
  ravelko_embed(ravelko_skin_win32 ravelkoSkin${n} ${CMAKE_SOURCE_DIR}/assets/skins/skin${n}.she)
endforeach()
ravelko_embed(ravelko_skin_win32 ravelkoSkinLibraryImage $<TARGET_FILE:skinh_el> DEPENDS skinh_el)
