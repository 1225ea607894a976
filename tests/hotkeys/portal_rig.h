// A private session bus with the stand-in portal on it, for the portal
// tests: nothing of the machine's own bus, or of another test's, is seen.
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace ravelko {

class PortalRig {
 public:
  // Starts a dbus-daemon of its own; with portalArguments not null, the
  // stand-in portal too, with those arguments.
  explicit PortalRig(const QStringList* portalArguments);
  ~PortalRig();

  bool ready() const { return ready_; }
  QDBusConnection bus() const;
  // Every line the stand-in portal wrote so far.
  QStringList lines();
  // Waits, running the event loop, until the portal has written a line
  // equal to line, counting from the occurrence'th (1 = the first).
  bool waitForLine(const QString& line, int occurrence = 1);
  // The lines from BindShortcuts' occurrence'th record to its "end".
  QStringList bindRecord(int occurrence);
  void tell(const QByteArray& line);

 private:
  QTemporaryDir folder_;
  QProcess daemon_;
  QProcess portal_;
  QString address_;
  QString busName_;
  QStringList lines_;
  bool ready_ = false;
};

}  // namespace ravelko
