/*
 * Drives the portal's global shortcuts in a fixed order. An optional app registration comes first,
 * then CreateSession, then BindShortcuts with the current bindings, and each answer arrives
 * through a PortalRequest callback. asking_ marks a call in flight: setBindings during one only
 * sets rebind_, and onBound then drops the stale answer and binds again. A failed session leaves
 * its reason in failure_, and after that every later setBindings refuses all bindings without
 * asking the portal. Answers rewrite statuses_ and report through events_.statusesChanged, while
 * Activated signals for this session go to events_.activated.
 */
#include "hotkeys/portal_shortcuts.h"

#include <QDBusMessage>
#include <set>

#include "hotkeys/portal_names.h"
#include "hotkeys/portal_request.h"
#include "hotkeys/portal_shortcut_list.h"

namespace ravelko {
namespace {

QDBusMessage shortcutsCall(const QString& method) {
  return QDBusMessage::createMethodCall(kPortalService, kPortalPath, kShortcutsInterface, method);
}

// Prefers the portal's own error text. Without it, response 1 reads as the host's refusal and any
// other nonzero code as the service's, so whyNot(2, {}) gives the service message.
QString whyNot(uint response, const QVariantMap& results) {
  if (results.contains(QStringLiteral("error"))) {
    return results.value(QStringLiteral("error")).toString();
  }
  return response == 1 ? QStringLiteral("the host declined it in the desktop's dialog")
                       : QStringLiteral("the desktop's shortcut service refused it");
}

}  // namespace

PortalShortcuts::PortalShortcuts(const QDBusConnection& bus, const QString& appId,
                                 HotkeyEvents events, QObject* parent)
    : QObject(parent), bus_(bus), events_(std::move(events)), appId_(appId) {
  registerPortalShortcutList();
  // The slot's argument types are looked up by name: a program that has not
  // used QDBusObjectPath before would have the connection refused, silently.
  qRegisterMetaType<QDBusObjectPath>();
  bus_.connect(kPortalService, kPortalPath, kShortcutsInterface, QStringLiteral("Activated"), this,
               SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
}

PortalShortcuts::~PortalShortcuts() {
  // No session stands (never asked for, or it failed), so there is nothing to close.
  if (session_.isEmpty()) return;
  // Sent without waiting for the answer.
  bus_.send(QDBusMessage::createMethodCall(kPortalService, session_, kPortalSessionInterface,
                                           QStringLiteral("Close")));
}

void PortalShortcuts::setBindings(const std::vector<HotkeyBinding>& bindings) {
  bindings_ = bindings;
  // Once session creation has failed, no new session is attempted; the new bindings are refused at
  // once with the stored reason.
  if (!failure_.isEmpty()) {
    refuseAll();
    return;
  }
  statuses_ = statusesOf(bindings_, BindingState::Pending);
  // A portal call is in flight, and its answer leads to bind() with these bindings unless session
  // creation fails, so only one call is outstanding at a time.
  if (asking_) {
    rebind_ = true;
  } else if (session_.isEmpty()) {
    createSession();
  } else {
    bind();
  }
}

void PortalShortcuts::createSession() {
  asking_ = true;
  if (!appId_.isEmpty()) {
    // Older portals lack the registry; the error is of no consequence, and
    // the bus keeps this ahead of CreateSession.
    QDBusMessage registration = QDBusMessage::createMethodCall(
        kPortalService, kPortalPath, kRegistryInterface, QStringLiteral("Register"));
    registration << appId_ << QVariantMap();
    bus_.send(registration);
  }
  // session_handle_token is the portal's option for naming the session; the handle itself is read
  // back from the results in onSessionCreated.
  QVariantMap options{{QStringLiteral("session_handle_token"), PortalRequest::newToken()}};
  PortalRequest::send(
      bus_, shortcutsCall(QStringLiteral("CreateSession")), options,
      [this](uint response, const QVariantMap& results) { onSessionCreated(response, results); },
      this);
}

void PortalShortcuts::onSessionCreated(uint response, const QVariantMap& results) {
  asking_ = false;
  QVariant handle = results.value(QStringLiteral("session_handle"));
  // The interface says a string; some portals send an object path.
  session_ = handle.canConvert<QDBusObjectPath>() ? handle.value<QDBusObjectPath>().path()
                                                  : handle.toString();
  // A zero response without a handle counts as failure too, since BindShortcuts needs the session
  // path.
  if (response != 0 || session_.isEmpty()) {
    session_.clear();
    failure_ = whyNot(response, results);
    refuseAll();
    reportStatuses();
    return;
  }
  bind();
}

void PortalShortcuts::bind() {
  asking_ = true;
  rebind_ = false;
  // Each binding becomes an id with options; that id is what Activated later reports to
  // events_.activated.
  PortalShortcutList shortcuts;
  for (const HotkeyBinding& binding : bindings_) {
    shortcuts.append({QString::fromStdString(binding.id),
                      {{QStringLiteral("description"), binding.description},
                       {QStringLiteral("preferred_trigger"), portalTrigger(binding.key)}}});
  }
  QDBusMessage call = shortcutsCall(QStringLiteral("BindShortcuts"));
  call << QVariant::fromValue(QDBusObjectPath(session_)) << QVariant::fromValue(shortcuts)
       << QString();  // no parent window: a Wayland window has no portable handle here
  PortalRequest::send(
      bus_, call, {},
      [this](uint response, const QVariantMap& results) { onBound(response, results); }, this);
}

void PortalShortcuts::onBound(uint response, const QVariantMap& results) {
  asking_ = false;
  if (rebind_) {
    bind();  // the answer is for bindings no longer asked for
    return;
  }
  if (response != 0) {
    // A failed bind refuses every binding but keeps the session and leaves failure_ empty, so the
    // next setBindings tries BindShortcuts again.
    refuseAll(whyNot(response, results));
    reportStatuses();
    return;
  }
  // The desktop lists the shortcuts it bound; one it left out does not act.
  QVariant listed = results.value(QStringLiteral("shortcuts"));
  std::set<std::string> bound;
  for (const PortalShortcut& shortcut : portalShortcutsIn(listed)) {
    bound.insert(shortcut.id.toStdString());
  }
  for (std::size_t i = 0; i < bindings_.size(); ++i) {
    // When the results carry no shortcuts entry, every binding counts as bound; only a list that
    // is present can refuse one. With bindings a and b and a list of {a}, a is Ok and b is
    // Refused.
    if (!listed.isValid() || bound.count(bindings_[i].id) != 0) {
      statuses_[i] = {bindings_[i].id, BindingState::Ok, {}};
    } else {
      statuses_[i] = {bindings_[i].id, BindingState::Refused,
                      bindings_[i].key.text() + QStringLiteral(" was not bound by the desktop")};
    }
  }
  reportStatuses();
}

void PortalShortcuts::refuseAll() { refuseAll(failure_); }

void PortalShortcuts::refuseAll(const QString& why) {
  // Rebuilds statuses_ from bindings_ so the two always match in size, then gives each status its
  // key text plus the reason.
  statuses_ = statusesOf(bindings_, BindingState::Refused);
  for (std::size_t i = 0; i < bindings_.size(); ++i) {
    statuses_[i].message = bindings_[i].key.text() + QStringLiteral(" could not be bound: ") + why;
  }
}

void PortalShortcuts::reportStatuses() {
  if (events_.statusesChanged) events_.statusesChanged();
}

void PortalShortcuts::onActivated(const QDBusObjectPath& session, const QString& id, qulonglong,
                                  const QVariantMap&) {
  // Activated arrives for any session on the portal object, since the connection sets no session
  // filter, so only this session's presses are passed on.
  if (session.path() != session_ || !events_.activated) return;
  events_.activated(id.toStdString());
}

}  // namespace ravelko
