// The board's side of the control socket.
//
// Threads: everything runs on the GUI thread, woken by socket notifiers; no
// call here ever blocks. A command acts on the turn of the event loop that
// reads it, through the same calls a click makes.
//
// Bounds, so that a hostile program of the same user can neither hang nor
// grow the board: at most kMaxConnections at once (more are closed at once),
// each closed kConnectionLifetime after it was accepted, at most
// kMaxRequestsPerConnection requests and kMaxLineBytes per line each, and a
// reply the peer does not take at once ends its connection.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <QObject>
#include <QSocketNotifier>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "remote/board_commands.h"
#include "remote/control_listener.h"
#include "remote/control_protocol.h"

namespace ravelko {

class ControlServer : public QObject {
 public:
  static constexpr int kMaxConnections = 8;
  static constexpr std::chrono::milliseconds kConnectionLifetime{2000};

  // Serves connections of user owner only (this process's user unless a
  // test says otherwise); another user's are answered an error and closed.
  // REQUIRES: a QCoreApplication exists; called on its thread.
  ControlServer(ControlListener listener, BoardCommands board, uid_t owner = geteuid(),
                QObject* parent = nullptr);
  ~ControlServer() override;

  // Connections open now (for tests).
  int connectionCount() const { return static_cast<int>(connections_.size()); }

 private:
  struct Connection;

  void acceptWaiting();
  void readFrom(int fd);
  Connection* find(int fd);  // nullptr once dropped
  void drop(int fd);
  std::string answer(const ControlRequest& request);

  ControlListener listener_;
  BoardCommands board_;
  uid_t owner_;
  QSocketNotifier incoming_;
  std::map<int, std::unique_ptr<Connection>> connections_;
  std::uint64_t accepted_ = 0;
};

}  // namespace ravelko
