// Builds the window and all of its controls from the description, as Win32
// controls.
#pragma once

#include <windows.h>

#include <memory>

#include "ui/main_window_win32.h"
#include "ui/window_description.h"

namespace ravelko {

// The window, hidden, with every control created, placed, stacked and, when
// its visible flag is set, shown within it; page 1 of the tab control is
// current. The window keeps banner (deleting it with itself). nullptr when
// the description is unusable, the banner is null or Windows refused.
// dpi: of the screen the window starts on (96 is the description's own).
std::unique_ptr<MainWindow> buildMainWindow(const WindowDescription& description, HBITMAP banner,
                                            HINSTANCE instance, UINT dpi);

}  // namespace ravelko
