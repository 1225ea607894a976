// A stand-in for the desktop portal's GlobalShortcuts interface, for tests:
// it owns org.freedesktop.portal.Desktop on the session bus it is given,
// answers CreateSession and BindShortcuts as a desktop does (a request
// object's Response signal after the reply), writes every request it gets
// to standard output, and emits Activated when told on standard input.
//
//   fake_portal [--bind-response N] [--bind-only ID] [--without-shortcuts]
//
// --bind-only: the answer to BindShortcuts lists only that shortcut, as a
// desktop does that bound the others to nothing.
//
// Standard output, one line each, flushed at once:
//   ready
//   Register <app id>
//   CreateSession <session path>
//   BindShortcuts <session path> <call signature> <parent window or ->
//   shortcut <id>\t<description>\t<preferred_trigger>   (one per shortcut)
//   end
//   closed <session path>
// Standard input: "activate <id>" emits Activated(session, id, ...) for the
// last session made.
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <string>

#include "hotkeys/portal_shortcut_list.h"

namespace {

using ravelko::PortalShortcut;
using ravelko::PortalShortcutList;

const QString kRoot = QStringLiteral("/org/freedesktop/portal/desktop");

void say(const QString& line) {
  std::string text = line.toStdString();
  std::fprintf(stdout, "%s\n", text.c_str());
  std::fflush(stdout);
}

QString escapedSender(const QString& sender) {
  return sender.mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
}

class Session : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Session")

 public:
  explicit Session(QString path) : path_(std::move(path)) {}

 public slots:
  Q_SCRIPTABLE void Close() {
    say(QStringLiteral("closed ") + path_);
    QDBusConnection::sessionBus().unregisterObject(path_);
    deleteLater();
  }

 private:
  QString path_;
};

class Shortcuts : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
  Q_PROPERTY(uint version READ version)

 public:
  Shortcuts(uint bindResponse, QString bindOnly)
      : bindResponse_(bindResponse), bindOnly_(std::move(bindOnly)) {}
  uint version() const { return 1; }
  QString lastSession() const { return lastSession_; }

 public slots:
  Q_SCRIPTABLE QDBusObjectPath CreateSession(const QVariantMap& options) {
    QString sender = escapedSender(message().service());
    QString session = kRoot + QStringLiteral("/session/") + sender + QLatin1Char('/') +
                      options.value(QStringLiteral("session_handle_token")).toString();
    auto* object = new Session(session);
    QDBusConnection::sessionBus().registerObject(session, object,
                                                 QDBusConnection::ExportScriptableSlots);
    lastSession_ = session;
    say(QStringLiteral("CreateSession ") + session);
    return respond(sender, options, 0, {{QStringLiteral("session_handle"), session}});
  }

  // QtDBus finds a slot's types by their spelled names, so no alias here.
  Q_SCRIPTABLE QDBusObjectPath BindShortcuts(const QDBusObjectPath& session,
                                             const QList<ravelko::PortalShortcut>& shortcuts,
                                             const QString& parentWindow,
                                             const QVariantMap& options) {
    say(QStringLiteral("BindShortcuts %1 %2 %3")
            .arg(session.path(), message().signature(),
                 parentWindow.isEmpty() ? QStringLiteral("-") : parentWindow));
    PortalShortcutList bound;
    for (const PortalShortcut& shortcut : shortcuts) {
      say(QStringLiteral("shortcut %1\t%2\t%3")
              .arg(shortcut.id, shortcut.properties.value(QStringLiteral("description")).toString(),
                   shortcut.properties.value(QStringLiteral("preferred_trigger")).toString()));
      QVariantMap properties = shortcut.properties;
      properties.insert(QStringLiteral("trigger_description"),
                        properties.value(QStringLiteral("preferred_trigger")));
      if (bindOnly_.isEmpty() || bindOnly_ == shortcut.id) bound.append({shortcut.id, properties});
    }
    say(QStringLiteral("end"));
    if (session.path() != lastSession_) {
      sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such session"));
      return {};
    }
    QVariantMap results;
    if (bindResponse_ == 0) results.insert(QStringLiteral("shortcuts"), QVariant::fromValue(bound));
    return respond(escapedSender(message().service()), options, bindResponse_, results);
  }

 private:
  // The request object's path, answered by its Response signal once the
  // reply is on its way.
  QDBusObjectPath respond(const QString& sender, const QVariantMap& options, uint response,
                          const QVariantMap& results) {
    QString path = kRoot + QStringLiteral("/request/") + sender + QLatin1Char('/') +
                   options.value(QStringLiteral("handle_token")).toString();
    QTimer::singleShot(0, this, [path, response, results] {
      QDBusMessage signal = QDBusMessage::createSignal(
          path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
      signal << response << results;
      QDBusConnection::sessionBus().send(signal);
    });
    return QDBusObjectPath(path);
  }

  uint bindResponse_;
  QString bindOnly_;
  QString lastSession_;
};

void activate(const QString& session, const QString& id) {
  QDBusMessage signal = QDBusMessage::createSignal(
      kRoot, QStringLiteral("org.freedesktop.portal.GlobalShortcuts"), QStringLiteral("Activated"));
  signal << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(1) << QVariantMap();
  QDBusConnection::sessionBus().send(signal);
}

// The host program registry, on the portal object beside its other
// interface: how a program outside a sandbox names itself.
class Registry : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.host.portal.Registry")

 public:
  explicit Registry(QObject* portal) : QDBusAbstractAdaptor(portal) {}

 public slots:
  void Register(const QString& appId, const QVariantMap&) {
    say(QStringLiteral("Register ") + appId);
  }
};

// A stand-in desktop portal that offers other interfaces only.
class Settings : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
  Q_PROPERTY(uint version READ version)

 public:
  uint version() const { return 1; }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments();
  uint bindResponse = 0;
  qsizetype at = args.indexOf(QStringLiteral("--bind-response"));
  if (at > 0 && at + 1 < args.size()) bindResponse = args[at + 1].toUInt();
  QString bindOnly;
  at = args.indexOf(QStringLiteral("--bind-only"));
  if (at > 0 && at + 1 < args.size()) bindOnly = args[at + 1];
  bool withoutShortcuts = args.contains(QStringLiteral("--without-shortcuts"));

  ravelko::registerPortalShortcutList();
  QDBusConnection bus = QDBusConnection::sessionBus();
  Shortcuts shortcuts(bindResponse, bindOnly);
  Settings settings;
  QObject* offered = withoutShortcuts ? static_cast<QObject*>(&settings) : &shortcuts;
  new Registry(offered);
  if (!bus.registerObject(kRoot, offered,
                          QDBusConnection::ExportScriptableSlots |
                              QDBusConnection::ExportAllProperties |
                              QDBusConnection::ExportAdaptors) ||
      !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
    std::fprintf(stderr, "fake_portal: cannot serve on the session bus\n");
    return 1;
  }

  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[512];
    ssize_t length = read(STDIN_FILENO, buffer, sizeof buffer);
    if (length <= 0) {
      QCoreApplication::quit();
      return;
    }
    for (const QString& line : QString::fromUtf8(buffer, length).split(QLatin1Char('\n'))) {
      if (line.startsWith(QStringLiteral("activate ")))
        activate(shortcuts.lastSession(), line.mid(9));
    }
  });
  say(QStringLiteral("ready"));
  return app.exec();
}

#include "fake_portal.moc"
