# The window on Windows: Win32 controls built from the shared description,
# added to ravelko_ui.
target_sources(ravelko_ui PRIVATE
  jpeg_bitmap_win32.cpp
  control_classes_win32.cpp
  main_window_win32.cpp
  window_layout_win32.cpp
  window_builder_win32.cpp
  message_loop_win32.cpp
  modal_dialog_win32.cpp)
target_link_libraries(ravelko_ui PUBLIC comctl32 gdi32 user32 shell32 PRIVATE JPEG::JPEG)
# Windows' own names (IDC_ARROW ...) in their wide forms, as the W calls take them.
target_compile_definitions(ravelko_ui PRIVATE UNICODE _UNICODE)
