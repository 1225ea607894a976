// Which way of taking global keys a session offers, from facts of the
// session alone (the window system Qt runs on, whether a Wayland desktop is
// there), never from the desktop's name.
#pragma once

#include <QString>

namespace ravelko {

struct HotkeySession {
  QString platformName;         // QGuiApplication::platformName()
  bool waylandDesktop = false;  // $WAYLAND_DISPLAY is set: an X server here is XWayland
  QString forced;               // "x11", "portal" or "none" wins; tests choose with it
  QString appId;                // the program's name for the portal; may be empty

  // This process's: the names above from Qt and the environment
  // ($RAVELKO_HOTKEY_BACKEND forces). REQUIRES: a QGuiApplication exists.
  static HotkeySession current();
};

enum class SessionHotkeys {
  X11,              // an X server of its own: grab the keys
  PortalIfOffered,  // Wayland: the desktop portal, if it has GlobalShortcuts
  // XWayland: its grabs see keys only while an X window has the focus, so
  // the portal when offered, else the grabs, which still serve X programs.
  PortalElseX11,
  None,  // neither (offscreen, other platforms)
};

SessionHotkeys sessionHotkeys(const HotkeySession& session);

}  // namespace ravelko
