// Global keys on a Wayland desktop, through the desktop portal's
// GlobalShortcuts interface: one session for the program's run, the
// bindings bound in it (again whenever they change), and the portal's
// Activated signal for a press. The desktop may show the host a dialog to
// confirm or change the keys; the descriptions make it readable.
//
// Threading: GUI thread only; every call to the portal is asynchronous and
// its answer arrives from the event loop. Until the session stands,
// statuses() says Pending.
#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QVariantMap>

#include "hotkeys/hotkey_binding.h"

namespace ravelko {

class PortalShortcuts : public QObject, public HotkeyBackend {
  Q_OBJECT

 public:
  // appId, when not empty, is the program's desktop file name: the portal
  // is told it first, since it cannot find a program outside a sandbox by
  // itself, and a desktop may refuse shortcuts to a program it cannot name.
  PortalShortcuts(const QDBusConnection& bus, const QString& appId, HotkeyEvents events,
                  QObject* parent = nullptr);
  // Closes the session, which releases its keys.
  ~PortalShortcuts() override;

  void setBindings(const std::vector<HotkeyBinding>& bindings) override;
  std::vector<BindingStatus> statuses() const override { return statuses_; }

 private slots:
  void onActivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                   const QVariantMap& options);

 private:
  void createSession();
  void onSessionCreated(uint response, const QVariantMap& results);
  void bind();
  void onBound(uint response, const QVariantMap& results);
  // Every binding refused, for why or for the session's failure.
  void refuseAll(const QString& why);
  void refuseAll();
  void reportStatuses();

  QDBusConnection bus_;
  HotkeyEvents events_;
  QString appId_;
  QString session_;      // empty until the session stands
  bool asking_ = false;  // a CreateSession or BindShortcuts awaits its answer
  bool rebind_ = false;  // the bindings changed since the last BindShortcuts
  QString failure_;      // why the session could not be made; nothing binds this run
  std::vector<HotkeyBinding> bindings_;
  std::vector<BindingStatus> statuses_;
};

}  // namespace ravelko
