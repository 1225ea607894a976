/*
 * Moves the portal's shortcut list to and from QtDBus. The stream operators write and read one
 * (sa{sv}) structure, registration makes both types usable in calls, and portalShortcutsIn()
 * unpacks an answer's variant.
 */
#include "hotkeys/portal_shortcut_list.h"

#include <QDBusMetaType>

namespace ravelko {

QDBusArgument& operator<<(QDBusArgument& out, const PortalShortcut& shortcut) {
  out.beginStructure();
  out << shortcut.id << shortcut.properties;
  out.endStructure();
  return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, PortalShortcut& shortcut) {
  in.beginStructure();
  in >> shortcut.id >> shortcut.properties;
  in.endStructure();
  return in;
}

void registerPortalShortcutList() {
  qDBusRegisterMetaType<PortalShortcut>();
  qDBusRegisterMetaType<PortalShortcutList>();
}

PortalShortcutList portalShortcutsIn(const QVariant& value) {
  PortalShortcutList list;
  if (value.canConvert<QDBusArgument>()) {
    const QDBusArgument argument = value.value<QDBusArgument>();
    // Any other signature leaves the list empty instead of reading data of the wrong shape.
    if (argument.currentSignature() == QLatin1String("a(sa{sv})")) argument >> list;
  } else if (value.canConvert<PortalShortcutList>()) {
    list = value.value<PortalShortcutList>();
  }
  return list;
}

}  // namespace ravelko
