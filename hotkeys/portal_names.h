// Where the desktop portal's global shortcuts are found on the session bus.
#pragma once

#include <QDBusConnection>
#include <QString>

namespace ravelko {

inline const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString kShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
inline const QString kRegistryInterface = QStringLiteral("org.freedesktop.host.portal.Registry");
inline const QString kPortalRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
inline const QString kPortalSessionInterface = QStringLiteral("org.freedesktop.portal.Session");
inline const QString kPortalRequestFolder = QStringLiteral("request");
inline const QString kPortalSessionFolder = QStringLiteral("session");

// The path the portal gives the request or session object made with token:
// /org/freedesktop/portal/desktop/<folder>/<our bus name, ':' dropped and
// '.' as '_'>/<token>.
QString portalObjectPath(const QDBusConnection& bus, const QString& folder, const QString& token);

}  // namespace ravelko
