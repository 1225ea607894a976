# Follows a kept file's changes made by other processes (the folder's
# changes, no Qt).
add_library(ravelko_file_follower STATIC file_follower_win32.cpp folder_watch_win32.cpp)
target_link_libraries(ravelko_file_follower PUBLIC ravelko_platform Threads::Threads)
