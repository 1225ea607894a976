# The effect board's cells on the Win32 window.
add_library(ravelko_effects_win32 STATIC cell_table.cpp effect_board_win32.cpp)
target_link_libraries(ravelko_effects_win32 PUBLIC ravelko_ui_win32 ravelko_platform)
