// The board's keys that act from any window: the one object the program
// holds. It takes the keys the way the session offers (X11 grabs, or the
// desktop portal on Wayland), reports per binding whether the key acts, and
// says when the desktop offers no way at all.
//
// Threading: GUI thread only. activated() and the change signals are
// emitted from the event loop, never from inside a call; nothing waits on
// the portal or the file system. A key press is reported on the event
// loop's turn that reads it.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "hotkeys/backend_choice.h"
#include "hotkeys/hotkey_binding.h"

namespace ravelko {

class GlobalHotkeys : public QObject {
  Q_OBJECT

 public:
  enum class Backend {
    Checking,  // Wayland or XWayland: asking whether the portal offers GlobalShortcuts
    X11,
    Portal,
    None,  // no way to take global keys here; see unavailableMessage()
  };

  // For the program: HotkeySession::current() on the session bus.
  // REQUIRES: a QGuiApplication exists.
  explicit GlobalHotkeys(QObject* parent = nullptr);
  // Chosen by sessionHotkeys(session); the portal is looked for on bus.
  GlobalHotkeys(const HotkeySession& session, const QDBusConnection& bus,
                QObject* parent = nullptr);
  // Releases every key (and closes the portal session).
  // REQUIRES: not called from inside activated(); use deleteLater() there.
  ~GlobalHotkeys() override;

  // Replaces every binding: the old keys stop acting, the new ones start.
  // Ids must be unique. An empty list releases every key.
  void setBindings(const std::vector<HotkeyBinding>& bindings);

  // One status per binding of the last setBindings(), in its order.
  std::vector<BindingStatus> statuses() const;
  Backend backend() const { return backend_; }
  // When backend() is None: one sentence for the host saying there are no
  // global keys here and that the command line does the same. Else empty.
  QString unavailableMessage() const;

 signals:
  // A bound key was pressed.
  void activated(const std::string& id);
  // statuses() changed after setBindings() returned (the portal answered,
  // the keyboard map changed, the X server went away).
  void statusesChanged();
  // backend() is decided (only ever from Checking).
  void backendChanged();

 private:
  void use(Backend backend);
  // Portal when the desktop offers it, else otherwise.
  void askPortal(Backend otherwise);

  QDBusConnection bus_;
  QString appId_;
  Backend backend_ = Backend::None;
  std::unique_ptr<HotkeyBackend> keys_;
  std::vector<HotkeyBinding> bindings_;
};

}  // namespace ravelko
