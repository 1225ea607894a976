# The effect board's cells on the Win32 window and their keys from any
# window, added to ravelko_effects.
target_sources(ravelko_effects PRIVATE effect_board_win32.cpp hotkey_win32.cpp board_hotkeys_win32.cpp)
target_link_libraries(ravelko_effects PUBLIC ravelko_ui)

# The host's own board on Windows: the cell menu's items, the dialogs, drops,
# and board.ini followed.
add_library(ravelko_own_board STATIC own_board_win32.cpp board_on_disk.cpp caption_dialog_win32.cpp
  hotkey_dialog_win32.cpp)
target_link_libraries(ravelko_own_board PUBLIC ravelko_effects ravelko_board ravelko_file_follower
  ravelko_ui PRIVATE ravelko_sound_import)
target_compile_definitions(ravelko_own_board PRIVATE UNICODE _UNICODE)
