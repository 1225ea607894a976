/*
 * Maps session facts to a way of taking global keys: current() reads them from Qt and the
 * environment, and sessionHotkeys() decides, letting a forced choice win before the platform is
 * looked at.
 */
#include "hotkeys/backend_choice.h"

#include <QGuiApplication>
#include <QtGlobal>

namespace ravelko {

HotkeySession HotkeySession::current() {
  return {QGuiApplication::platformName(), !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"),
          qEnvironmentVariable("RAVELKO_HOTKEY_BACKEND"), QGuiApplication::desktopFileName()};
}

SessionHotkeys sessionHotkeys(const HotkeySession& session) {
  // The comparisons are exact and case-sensitive, so an unknown forced value such as "X11" is
  // ignored and the platform decides.
  if (session.forced == QLatin1String("x11")) return SessionHotkeys::X11;
  if (session.forced == QLatin1String("portal")) return SessionHotkeys::PortalIfOffered;
  if (session.forced == QLatin1String("none")) return SessionHotkeys::None;
  if (session.platformName == QLatin1String("xcb")) {
    return session.waylandDesktop ? SessionHotkeys::PortalElseX11 : SessionHotkeys::X11;
  }
  // "wayland-egl" and friends are Qt's Wayland plug-in under other names.
  if (session.platformName.startsWith(QLatin1String("wayland"))) {
    return SessionHotkeys::PortalIfOffered;
  }
  return SessionHotkeys::None;
}

}  // namespace ravelko
