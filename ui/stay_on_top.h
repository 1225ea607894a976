// Changes a shown window's always-on-top state in place.
#pragma once

class QWidget;

namespace ravelko {

// On X11 the window manager is asked through _NET_WM_STATE_ABOVE, which
// neither moves, resizes nor activates the window. A window not yet shown
// gets Qt's own hint; a shown window elsewhere (Wayland) is left as it is.
void setStaysOnTop(QWidget* window, bool on);

}  // namespace ravelko
