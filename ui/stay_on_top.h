// Changes a shown window's always-on-top state in place.
#pragma once

class QWidget;

namespace ravelko {

// On X11 the window manager is asked through _NET_WM_STATE_ABOVE, which
// neither moves, resizes nor activates the window. Elsewhere Qt's own hint is
// set, which some platforms apply only by re-creating the window.
void setStaysOnTop(QWidget* window, bool on);

}  // namespace ravelko
