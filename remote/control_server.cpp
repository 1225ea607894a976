#include "remote/control_server.h"

#include <sys/socket.h>

#include <QTimer>
#include <cerrno>
#include <cstdint>

#include "remote/board_answer.h"
#include "remote/owned_fd.h"
#include "remote/peer_identity.h"

namespace ravelko {
namespace {

// A burst of connections is taken a slice per turn, so clicks and paints
// still get their turns between slices.
constexpr int kAcceptsPerTurn = 16;

// The whole reply or nothing: a peer that does not read loses its
// connection rather than hold the board.
bool sendWhole(int fd, const std::string& bytes) {
  const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  return n == static_cast<ssize_t>(bytes.size());
}

}  // namespace

struct ControlServer::Connection {
  OwnedFd fd;
  QSocketNotifier* readable;  // owned by the server; deleted later, as it may be signalling
  QTimer* lifetime;
  LineReader reader;
  int requests = 0;
  std::uint64_t serial = 0;  // tells it from a later connection on the same descriptor
};

ControlServer::ControlServer(ControlListener listener, BoardCommands board, uid_t owner,
                             QObject* parent)
    : QObject(parent),
      listener_(std::move(listener)),
      board_(std::move(board)),
      owner_(owner),
      incoming_(listener_.fd(), QSocketNotifier::Read, this) {
  connect(&incoming_, &QSocketNotifier::activated, this, [this] { acceptWaiting(); });
}

ControlServer::~ControlServer() {
  incoming_.setEnabled(false);
  for (auto& [fd, connection] : connections_) connection->readable->setEnabled(false);
}

void ControlServer::acceptWaiting() {
  for (int i = 0; i < kAcceptsPerTurn; ++i) {
    OwnedFd fd(accept4(listener_.fd(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!fd) return;  // none left (EAGAIN), or a peer gone before it was taken
    if (!peerIsUser(fd.get(), owner_)) {
      sendWhole(fd.get(), errorLine("refused: this board takes commands from its own user only"));
      continue;
    }
    if (connectionCount() >= kMaxConnections) {
      sendWhole(fd.get(), errorLine("busy: too many connections"));
      continue;
    }
    const int key = fd.get();
    auto connection = std::make_unique<Connection>();
    connection->fd = std::move(fd);
    connection->serial = ++accepted_;
    connection->readable = new QSocketNotifier(key, QSocketNotifier::Read, this);
    connect(connection->readable, &QSocketNotifier::activated, this,
            [this, key] { readFrom(key); });
    connection->lifetime = new QTimer(this);
    connection->lifetime->setSingleShot(true);
    connect(connection->lifetime, &QTimer::timeout, this, [this, key] { drop(key); });
    connection->lifetime->start(kConnectionLifetime);
    connections_.emplace(key, std::move(connection));
  }
}

void ControlServer::readFrom(int fd) {
  Connection* connection = find(fd);
  if (connection == nullptr) return;
  char bytes[4096];
  const ssize_t n = recv(fd, bytes, sizeof bytes, MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (n <= 0) {
    drop(fd);
    return;
  }
  if (!connection->reader.add(std::string_view(bytes, static_cast<std::size_t>(n)))) {
    sendWhole(fd, errorLine("line too long"));
    drop(fd);
    return;
  }
  // Looked up again after each answer: a handler that runs a nested event
  // loop (a dialog) may let this connection's time run out meanwhile, and
  // its descriptor's number go to a new connection.
  const std::uint64_t serial = connection->serial;
  while (auto line = connection->reader.next()) {
    if (++connection->requests > kMaxRequestsPerConnection) {
      drop(fd);
      return;
    }
    const std::string reply = answer(parseRequestLine(*line));
    connection = find(fd);
    if (connection == nullptr || connection->serial != serial) return;
    if (!sendWhole(fd, reply)) {
      drop(fd);
      return;
    }
  }
}

ControlServer::Connection* ControlServer::find(int fd) {
  const auto found = connections_.find(fd);
  return found == connections_.end() ? nullptr : found->second.get();
}

void ControlServer::drop(int fd) {
  const auto found = connections_.find(fd);
  if (found == connections_.end()) return;
  Connection& connection = *found->second;
  connection.readable->setEnabled(false);
  connection.readable->deleteLater();
  connection.lifetime->stop();
  connection.lifetime->deleteLater();
  connections_.erase(found);  // closes the socket
}

std::string ControlServer::answer(const ControlRequest& request) {
  return answerRequest(request, board_);
}

}  // namespace ravelko
