/*
 * Runs a private dbus-daemon whose socket lives in a temporary folder, optionally starts the
 * portal program built at RAVELKO_FAKE_PORTAL on that bus, and keeps every line the portal prints
 * so tests can check what it was asked. The constructor works in a fixed order: start the daemon,
 * read its address, start the portal with that address as its session bus, wait for the portal's
 * "ready", then connect. ready_ is set only if every step got that far. Tests read the output
 * through lines(), waitForLine() and bindRecord(), and send commands to the portal's input with
 * tell().
 */
#include "tests/hotkeys/portal_rig.h"

#include <QProcessEnvironment>
#include <QTest>
#include <atomic>

namespace ravelko {
namespace {
// Each wait on a process or on portal output gives up after 20 seconds.
constexpr int kPatienceMs = 20000;
}  // namespace

PortalRig::PortalRig(const QStringList* portalArguments) {
  // The counter gives each rig its own connection name, such as "portal-rig-1" and then
  // "portal-rig-2", so connectToBus never hands back an earlier rig's named connection to a daemon
  // that is gone.
  static std::atomic<int> count{0};
  busName_ = QStringLiteral("portal-rig-%1").arg(++count);
  daemon_.start(
      QStringLiteral("dbus-daemon"),
      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
       QStringLiteral("--address=unix:dir=") + folder_.path()});
  // --print-address=1 makes the daemon write its address on standard output; if none arrives in
  // time the rig stays not ready.
  if (!daemon_.waitForReadyRead(kPatienceMs)) return;
  address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
  if (portalArguments != nullptr) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
    portal_.setProcessEnvironment(environment);
    // The portal's error output goes to the test's own, so standard output carries nothing but the
    // lines the tests read.
    portal_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    portal_.start(QStringLiteral(RAVELKO_FAKE_PORTAL), *portalArguments);
    // Waiting for "ready" keeps tests from talking to the portal before it has started; a portal
    // that never says it leaves the rig not ready.
    if (!waitForLine(QStringLiteral("ready"))) return;
  }
  // With no portal, ready means only that the private bus can be reached.
  ready_ = bus().isConnected();
}

PortalRig::~PortalRig() {
  // The named connection is dropped before its daemon is stopped.
  QDBusConnection::disconnectFromBus(busName_);
  // The portal is stopped before the daemon it runs on; each process is asked to end, killed if it
  // has not ended in time, and waited for again.
  for (QProcess* process : {&portal_, &daemon_}) {
    if (process->state() == QProcess::NotRunning) continue;
    process->terminate();
    if (!process->waitForFinished(kPatienceMs)) process->kill();
    process->waitForFinished(kPatienceMs);
  }
}

// Because the name is fixed for the rig, each call returns the same connection on the private bus.
QDBusConnection PortalRig::bus() const { return QDBusConnection::connectToBus(address_, busName_); }

// Only complete lines are taken and chopped(1) drops the newline; a partial line stays in the
// process buffer until its end arrives. Lines are kept in lines_, so earlier output stays
// available after it has been read.
QStringList PortalRig::lines() {
  while (portal_.canReadLine()) lines_ << QString::fromUtf8(portal_.readLine()).chopped(1);
  return lines_;
}

bool PortalRig::waitForLine(const QString& line, int occurrence) {
  // qWaitFor runs the event loop, so D-Bus traffic and portal output are processed while waiting;
  // with occurrence 2 and line "end", it returns only once a second "end" has been printed.
  return QTest::qWaitFor([&] { return lines().count(line) >= occurrence; }, kPatienceMs);
}

// seen counts "BindShortcuts " lines, so only the lines of the wanted record are kept, from its
// BindShortcuts line up to but not including the next "end". For occurrence 2, the first record is
// skipped and collecting starts at the second BindShortcuts line. The result is empty if there are
// fewer records than occurrence.
QStringList PortalRig::bindRecord(int occurrence) {
  QStringList record;
  int seen = 0;
  for (const QString& line : lines()) {
    if (line.startsWith(QStringLiteral("BindShortcuts "))) ++seen;
    if (seen != occurrence) continue;
    if (line == QStringLiteral("end")) break;
    record << line;
  }
  return record;
}

void PortalRig::tell(const QByteArray& line) {
  // Waiting until the bytes are written means the command has left the test before it starts
  // waiting for the portal to act on it.
  portal_.write(line + '\n');
  portal_.waitForBytesWritten(kPatienceMs);
}

}  // namespace ravelko
