# The links through the Windows shell.
add_library(ravelko_links STATIC link_table.cpp link_launcher_win32.cpp)
target_link_libraries(ravelko_links PUBLIC ravelko_platform PRIVATE shell32 user32)
