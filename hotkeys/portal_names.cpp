/*
 * Builds a portal object path; e.g. bus name ":1.42", folder "request" and token "t" give
 * /org/freedesktop/portal/desktop/request/1_42/t.
 */
#include "hotkeys/portal_names.h"

namespace ravelko {

QString portalObjectPath(const QDBusConnection& bus, const QString& folder, const QString& token) {
  QString sender = bus.baseService().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
  return kPortalPath + QLatin1Char('/') + folder + QLatin1Char('/') + sender + QLatin1Char('/') +
         token;
}

}  // namespace ravelko
