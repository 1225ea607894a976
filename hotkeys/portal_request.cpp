/*
 * Runs one asynchronous portal request. send() creates a PortalRequest that deletes itself,
 * subscribes to the Response signal at the predicted path before making the call, and routes the
 * answer to finish(). The immediate reply either reports an error, which finishes with response 2,
 * or confirms or corrects the path to watch. finish() moves the answer out, so it runs once and a
 * later Response does nothing.
 */
#include "hotkeys/portal_request.h"

#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <atomic>

#include "hotkeys/portal_names.h"

namespace ravelko {

QString PortalRequest::newToken() {
  static std::atomic<unsigned> count{0};
  // The counter is shared by the whole process, so tokens stay distinct across all requests:
  // ravelko1, ravelko2, and so on.
  return QStringLiteral("ravelko%1").arg(++count);
}

PortalRequest::PortalRequest(const QDBusConnection& bus, Answer answer, QObject* parent)
    : QObject(parent), bus_(bus), answer_(std::move(answer)) {}

void PortalRequest::send(const QDBusConnection& bus, QDBusMessage call, QVariantMap options,
                         Answer answer, QObject* parent) {
  auto* request = new PortalRequest(bus, std::move(answer), parent);
  QString token = newToken();
  options.insert(QStringLiteral("handle_token"), token);
  call << options;
  request->listenAt(portalObjectPath(bus, kPortalRequestFolder, token));
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), request);
  connect(watcher, &QDBusPendingCallWatcher::finished, request, [request, watcher] {
    watcher->deleteLater();
    QDBusPendingReply<QDBusObjectPath> reply = *watcher;
    if (reply.isError()) {
      request->finish(2, {{QStringLiteral("error"), reply.error().message()}});
    } else if (reply.value().path() != request->path_) {
      // A portal older than the handle_token convention picks its own path.
      request->listenAt(reply.value().path());
    }
  });
}

void PortalRequest::listenAt(const QString& path) {
  stopListening();
  path_ = path;
  bus_.connect(kPortalService, path_, kPortalRequestInterface, QStringLiteral("Response"), this,
               SLOT(onResponse(uint, QVariantMap)));
}

void PortalRequest::stopListening() {
  if (path_.isEmpty()) return;
  bus_.disconnect(kPortalService, path_, kPortalRequestInterface, QStringLiteral("Response"), this,
                  SLOT(onResponse(uint, QVariantMap)));
  path_.clear();
}

void PortalRequest::onResponse(uint response, const QVariantMap& results) {
  finish(response, results);
}

void PortalRequest::finish(uint response, const QVariantMap& results) {
  if (!answer_) return;
  stopListening();
  // The answer is moved into a local before it runs, and nothing of this object is touched
  // afterwards, so the callback may even delete the parent.
  Answer answer = std::move(answer_);
  answer_ = nullptr;
  deleteLater();
  answer(response, results);
}

}  // namespace ravelko
