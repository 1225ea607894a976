// Which way of taking global keys a session offers, from facts of the
// session alone: the window system Qt runs on, never the desktop's name.
#pragma once

#include <QString>

namespace ravelko {

enum class SessionHotkeys {
  X11,              // an X server, XWayland included: grab the keys
  PortalIfOffered,  // Wayland: the desktop portal, if it has GlobalShortcuts
  None,             // neither (offscreen, other platforms)
};

// platformName is QGuiApplication::platformName(); forced, when not empty,
// is "x11", "portal" or "none" and wins (tests choose a backend with it).
SessionHotkeys sessionHotkeys(const QString& platformName, const QString& forced);

}  // namespace ravelko
