# The effect board's cells on the Win32 window and their keys from any
# window, added to ravelko_effects.
target_sources(ravelko_effects PRIVATE effect_board_win32.cpp hotkey_win32.cpp board_hotkeys_win32.cpp)
target_link_libraries(ravelko_effects PUBLIC ravelko_ui)
