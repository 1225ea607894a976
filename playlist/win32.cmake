# The playlist panel on the Win32 window, with the system's open-file dialog.
add_library(ravelko_playlist_panel STATIC playlist_panel_win32.cpp open_file_dialog_win32.cpp)
target_link_libraries(ravelko_playlist_panel PUBLIC ravelko_playlist ravelko_file_follower ravelko_ui PRIVATE comdlg32)
target_compile_definitions(ravelko_playlist_panel PRIVATE UNICODE _UNICODE)
