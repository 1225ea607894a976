/*
 * Owns the program's one key backend. The constructor picks a path from sessionHotkeys(): X11 or
 * None take effect at once through use(), while both portal cases first ask the bus whether
 * GlobalShortcuts exists and hold Backend::Checking until the answer arrives. bindings_ is kept
 * apart from the backend, so bindings set while checking are handed to whichever backend use()
 * builds later. While no backend object exists, statuses() still answers, with Pending or Refused.
 */
#include "hotkeys/global_hotkeys.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

#include "hotkeys/portal_names.h"
#include "hotkeys/portal_shortcuts.h"
#include "hotkeys/x11_key_grabs.h"

namespace ravelko {

GlobalHotkeys::GlobalHotkeys(QObject* parent)
    : GlobalHotkeys(HotkeySession::current(), QDBusConnection::sessionBus(), parent) {}

GlobalHotkeys::GlobalHotkeys(const HotkeySession& session, const QDBusConnection& bus,
                             QObject* parent)
    : QObject(parent), bus_(bus), appId_(session.appId) {
  switch (sessionHotkeys(session)) {
    case SessionHotkeys::X11:
      use(Backend::X11);
      break;
    case SessionHotkeys::PortalIfOffered:
      askPortal(Backend::None);
      break;
    case SessionHotkeys::PortalElseX11:
      askPortal(Backend::X11);
      break;
    case SessionHotkeys::None:
      use(Backend::None);
      break;
  }
}

GlobalHotkeys::~GlobalHotkeys() = default;

void GlobalHotkeys::askPortal(Backend otherwise) {
  backend_ = Backend::Checking;
  // The portal answers for an interface only when one of the desktop's
  // backends implements it; its version property is the cheapest question.
  QDBusMessage get = QDBusMessage::createMethodCall(
      kPortalService, kPortalPath, QStringLiteral("org.freedesktop.DBus.Properties"),
      QStringLiteral("Get"));
  get << kShortcutsInterface << QStringLiteral("version");
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(get), this);
  // The watcher is a child of this object, so no answer arrives once it is destroyed.
  // statusesChanged is emitted only when bindings exist, since with none the empty list of
  // statuses does not change.
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, otherwise] {
    watcher->deleteLater();
    use(watcher->isError() ? otherwise : Backend::Portal);
    emit backendChanged();
    if (!bindings_.empty()) emit statusesChanged();
  });
}

void GlobalHotkeys::use(Backend backend) {
  backend_ = backend;
  HotkeyEvents events{[this](const std::string& id) { emit activated(id); },
                      [this] { emit statusesChanged(); }};
  // Only X11 and Portal build a backend; for None keys_ stays null, and statuses() relies on that
  // to report Refused.
  if (backend == Backend::X11) keys_ = std::make_unique<X11KeyGrabs>(nullptr, std::move(events));
  if (backend == Backend::Portal) {
    keys_ = std::make_unique<PortalShortcuts>(bus_, appId_, std::move(events));
  }
  if (keys_) keys_->setBindings(bindings_);
}

void GlobalHotkeys::setBindings(const std::vector<HotkeyBinding>& bindings) {
  bindings_ = bindings;
  if (keys_) keys_->setBindings(bindings_);
}

std::vector<BindingStatus> GlobalHotkeys::statuses() const {
  if (keys_) return keys_->statuses();
  if (backend_ == Backend::Checking) return statusesOf(bindings_, BindingState::Pending);
  // With no backend and no check under way, each binding is Refused with a message naming its key,
  // e.g. "Ctrl+Alt+F5 does not act from other windows: " followed by unavailableMessage().
  std::vector<BindingStatus> statuses = statusesOf(bindings_, BindingState::Refused);
  for (std::size_t i = 0; i < bindings_.size(); ++i) {
    statuses[i].message = bindings_[i].key.text() +
                          QStringLiteral(" does not act from other windows: ") +
                          unavailableMessage();
  }
  return statuses;
}

QString GlobalHotkeys::unavailableMessage() const {
  if (backend_ != Backend::None) return {};
  return QStringLiteral(
      "this desktop offers no global shortcuts (no GlobalShortcuts portal); bind the command "
      "\"ravelko --play R,C\" to a key in the desktop's own keyboard settings instead");
}

}  // namespace ravelko
