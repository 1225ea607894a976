/*
 * Sends one request over the session's Unix socket and collects the board's reply, all against one
 * deadline fixed at the start. Connecting, writing and reading each poll or retry only while time
 * is left, so the total wait stays within the timeout. Connection failures are sorted into
 * NoBoard, when nothing listens, and NoAnswer. The peer's user is checked before anything is sent,
 * and the reply is read line by line until an "ok" or "error" line ends it.
 */
#include "remote/control_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "remote/owned_fd.h"
#include "remote/peer_identity.h"

namespace ravelko {
namespace {

using Clock = std::chrono::steady_clock;

ControlReply failed(ControlReply::Status status, std::string message) {
  ControlReply reply;
  reply.status = status;
  reply.message = std::move(message);
  return reply;
}

int millisecondsLeft(Clock::time_point deadline) {
  // Rounded up, so 0.3 ms left becomes 1 and poll still waits briefly; a passed deadline gives 0,
  // which makes poll return at once.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// False when the deadline passed first.
bool waitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int n = poll(&p, 1, millisecondsLeft(deadline));
    if (n > 0) return true;
    if (n == 0) return false;
    // An interrupted poll is retried with whatever time remains; any other poll error is treated
    // like a timeout.
    if (errno != EINTR) return false;
  }
}

// A Unix socket connects at once or not at all; a full backlog (EAGAIN) is
// tried again until the deadline.
ControlReply::Status connectBy(int fd, const std::string& path, Clock::time_point deadline,
                               std::string* why) {
  const sockaddr_un address = socketAddress(path);
  for (;;) {
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      return ControlReply::Status::Ok;
    }
    // ENOENT means there is no socket file, and ECONNREFUSED means a file with nothing listening,
    // as a crashed board leaves behind.
    if (errno == ENOENT || errno == ECONNREFUSED) return ControlReply::Status::NoBoard;
    if (errno != EAGAIN && errno != EINTR) {
      *why = "cannot reach the board at " + path + ": " + std::strerror(errno);
      return ControlReply::Status::NoAnswer;
    }
    if (Clock::now() >= deadline) {
      *why = "the board is too busy to take the command";
      return ControlReply::Status::NoAnswer;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool sendAll(int fd, std::string_view bytes, Clock::time_point deadline) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL keeps a board that closed early from raising SIGPIPE, so the failure returns
    // false instead of ending the process.
    const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      if (!waitFor(fd, POLLOUT, deadline)) return false;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return false;
    }
  }
  return true;
}

ControlReply readReply(int fd, Clock::time_point deadline) {
  LineReader reader;
  ControlReply reply;
  std::size_t total = 0;
  for (;;) {
    // Lines that are none of ok, error or line are skipped; the first ok or error ends the reply
    // even if more bytes follow.
    while (auto line = reader.next()) {
      if (*line == "ok") {
        reply.status = ControlReply::Status::Ok;
        return reply;
      }
      if (line->starts_with("error ")) {
        reply.status = ControlReply::Status::Error;
        reply.message = line->substr(6);
        return reply;
      }
      if (line->starts_with("line ")) reply.lines.push_back(line->substr(5));
    }
    if (!waitFor(fd, POLLIN, deadline)) {
      return failed(ControlReply::Status::NoAnswer, "the board did not answer in time");
    }
    char bytes[4096];
    const ssize_t n = recv(fd, bytes, sizeof bytes, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) {
      return failed(ControlReply::Status::NoAnswer, "the board ended the connection unanswered");
    }
    total += static_cast<std::size_t>(n);
    // total counts every byte received, so a board that streams lines without end is cut off at
    // kMaxReplyBytes even though each line is consumed.
    if (total > kMaxReplyBytes ||
        !reader.add(std::string_view(bytes, static_cast<std::size_t>(n)))) {
      return failed(ControlReply::Status::NoAnswer, "the board's answer is too long");
    }
  }
}

}  // namespace

ControlReply sendControlRequest(const ControlPaths& paths, const ControlRequest& request,
                                std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  OwnedFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!socket) return failed(ControlReply::Status::NoAnswer, std::strerror(errno));
  std::string why;
  const ControlReply::Status connected = connectBy(socket.get(), paths.socket, deadline, &why);
  if (connected != ControlReply::Status::Ok) return failed(connected, why);
  // Commands go only to a board of our own user.
  if (!peerIsUser(socket.get(), geteuid())) {
    return failed(ControlReply::Status::Refused,
                  "the socket " + paths.socket + " belongs to another user");
  }
  // A board that refuses us may say why and close before we have written:
  // its answer is read even when the write failed.
  const bool sent = sendAll(socket.get(), requestLine(request), deadline);
  ControlReply reply = readReply(socket.get(), deadline);
  // An error read after a failed write is kept, since it says why the board refused; any other
  // outcome after a failed write becomes NoAnswer.
  if (!sent && reply.status != ControlReply::Status::Error) {
    return failed(ControlReply::Status::NoAnswer, "the board did not take the command");
  }
  return reply;
}

}  // namespace ravelko
