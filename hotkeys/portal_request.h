// One call to the desktop portal that answers later: the portal replies at
// once with a request object, and the answer comes as that object's
// Response(u response, a{sv} results) signal. The request object's path is
// known before the call (it is made of our bus name and a token we choose),
// so the signal is listened for first and cannot be missed.
//
// Threading: GUI thread; nothing waits. The answer is called once, from the
// event loop; a request deleted first (with its parent) never calls it.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QVariantMap>
#include <functional>

namespace ravelko {

class PortalRequest : public QObject {
  Q_OBJECT

 public:
  // response: 0 done, 1 cancelled by the user, 2 failed. A call the portal
  // refuses outright answers 2 with the error's text in results["error"].
  using Answer = std::function<void(uint response, const QVariantMap& results)>;

  // Sends call, with options (its last argument) given the request's
  // handle_token. The request deletes itself after answering.
  static void send(const QDBusConnection& bus, QDBusMessage call, QVariantMap options,
                   Answer answer, QObject* parent);

  // A token fit for a handle_token or session_handle_token, new each time.
  static QString newToken();

 private slots:
  void onResponse(uint response, const QVariantMap& results);

 private:
  PortalRequest(const QDBusConnection& bus, Answer answer, QObject* parent);
  void listenAt(const QString& path);
  void stopListening();
  void finish(uint response, const QVariantMap& results);

  QDBusConnection bus_;
  Answer answer_;
  QString path_;
};

}  // namespace ravelko
