#include "hotkeys/backend_choice.h"

namespace ravelko {

SessionHotkeys sessionHotkeys(const QString& platformName, const QString& forced) {
  if (forced == QLatin1String("x11")) return SessionHotkeys::X11;
  if (forced == QLatin1String("portal")) return SessionHotkeys::PortalIfOffered;
  if (forced == QLatin1String("none")) return SessionHotkeys::None;
  if (platformName == QLatin1String("xcb")) return SessionHotkeys::X11;
  // "wayland-egl" and friends are Qt's Wayland plug-in under other names.
  if (platformName.startsWith(QLatin1String("wayland"))) return SessionHotkeys::PortalIfOffered;
  return SessionHotkeys::None;
}

}  // namespace ravelko
