// The shortcut list of the desktop portal's GlobalShortcuts interface on the
// wire: a(sa{sv}), an id with its properties ("description",
// "preferred_trigger", and "trigger_description" in answers).
#pragma once

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

namespace ravelko {

struct PortalShortcut {
  QString id;
  QVariantMap properties;
};
using PortalShortcutList = QList<PortalShortcut>;

QDBusArgument& operator<<(QDBusArgument& out, const PortalShortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& in, PortalShortcut& shortcut);

// Makes the list known to QtDBus; call before the first call that carries it.
void registerPortalShortcutList();

// The list held in a variant of an answer (an a(sa{sv}) QDBusArgument).
PortalShortcutList portalShortcutsIn(const QVariant& value);

}  // namespace ravelko

Q_DECLARE_METATYPE(ravelko::PortalShortcut)
