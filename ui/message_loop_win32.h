// The program's one message loop on Windows.
#pragma once

#include <windows.h>

namespace ravelko {

// Runs until the quit message and returns its code. Within window: a bare
// Esc (no Ctrl, Shift or Alt) asks it to close; Tab moves the focus between
// the controls with tab stops; Enter moves nothing.
int runMessageLoop(HWND window);

}  // namespace ravelko
