// The main window built from the description the program carries.
#pragma once

#include <windows.h>

#include <memory>

#include "ui/main_window_win32.h"

namespace ravelko {

// The window, hidden, with the carried banner; stops with the fatal error
// when the description cannot be used or the window cannot be built.
std::unique_ptr<MainWindow> loadMainWindow(HINSTANCE instance);

}  // namespace ravelko
