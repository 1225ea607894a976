# The window on Windows: Win32 controls built from the shared description.
add_library(ravelko_ui_win32 STATIC
  window_description.cpp
  wide_text_win32.cpp
  jpeg_bitmap_win32.cpp
  control_classes_win32.cpp
  main_window_win32.cpp
  window_builder_win32.cpp
  message_loop_win32.cpp)
target_link_libraries(ravelko_ui_win32 PUBLIC ravelko_platform
  PRIVATE JPEG::JPEG comctl32 gdi32 user32)
