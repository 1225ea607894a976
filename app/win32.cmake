# ravelko.exe: the Windows program, a GUI executable with a static runtime.

# The icon from assets/icon, packed for the resource compiler.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(RAVELKO_ICON_IMAGES)
foreach(depth 8 32)
  foreach(size 16 24 32 48)
    list(APPEND RAVELKO_ICON_IMAGES ${CMAKE_SOURCE_DIR}/assets/icon/icon-${size}-${depth}bit.png)
  endforeach()
endforeach()
list(APPEND RAVELKO_ICON_IMAGES ${CMAKE_SOURCE_DIR}/assets/icon/icon-256-32bit.png)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/ravelko.ico
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/windows_icon.py
          ${CMAKE_CURRENT_BINARY_DIR}/ravelko.ico ${RAVELKO_ICON_IMAGES}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/windows_icon.py ${RAVELKO_ICON_IMAGES}
  VERBATIM)
set_source_files_properties(ravelko.rc PROPERTIES
  OBJECT_DEPENDS "${CMAKE_CURRENT_BINARY_DIR}/ravelko.ico;${CMAKE_CURRENT_SOURCE_DIR}/ravelko.manifest")

add_executable(ravelko WIN32
  main_win32.cpp
  application_win32.cpp
  window_loader_win32.cpp
  sound_menu_win32.cpp
  board_commands_win32.cpp
  # The command line's words and the board's answers are the Linux program's own.
  ${CMAKE_SOURCE_DIR}/remote/command_line.cpp
  ${CMAKE_SOURCE_DIR}/remote/control_protocol.cpp
  ${CMAKE_SOURCE_DIR}/remote/board_answer.cpp
  # The sound settings file and its saver are the Linux program's own.
  ${CMAKE_SOURCE_DIR}/sound/sound_settings.cpp
  ${CMAKE_SOURCE_DIR}/sound/settings_saver.cpp
  ravelko.rc)
target_include_directories(ravelko PRIVATE ${CMAKE_CURRENT_BINARY_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
# The banner comes embedded in ravelko_assets (kBannerJpeg).
target_link_libraries(ravelko PRIVATE
  ravelko_ui ravelko_effects ravelko_own_board ravelko_playlist_panel ravelko_links ravelko_skin ravelko_assets
  ravelko_audio ravelko_audio_wasapi ravelko_playlist ravelko_board ravelko_platform_gui ravelko_platform
  ole32 shell32 advapi32)
target_link_options(ravelko PRIVATE -static -static-libgcc -static-libstdc++)
target_compile_definitions(ravelko PRIVATE UNICODE _UNICODE)
# The clips lie next to the program (assets/ copies them there).
add_dependencies(ravelko ravelko_clips)
