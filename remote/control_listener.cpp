#include "remote/control_listener.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ravelko {
namespace {

// Commands come one at a time from a person's keys; a full backlog only
// makes a flood's excess fail at once.
constexpr int kBacklog = 16;

ControlClaim failed(std::string why) {
  return {ControlClaim::Outcome::Failed, std::nullopt, std::move(why)};
}

}  // namespace

ControlClaim ControlListener::claim(const ControlPaths& paths) {
  auto [outcome, lock] = FileLock::acquire(paths.socket, std::chrono::milliseconds(0));
  if (outcome == FileLock::Outcome::busy) return {ControlClaim::Outcome::Taken, std::nullopt, {}};
  if (!lock) return failed("cannot lock " + paths.folder);

  // Under the lock nobody else listens here: whatever is at the path is a
  // crashed board's leftover.
  if (unlink(paths.socket.c_str()) != 0 && errno != ENOENT) {
    return failed("cannot remove the old " + paths.socket + ": " + std::strerror(errno));
  }
  OwnedFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!socket) return failed(std::string("no socket: ") + std::strerror(errno));
  const sockaddr_un address = socketAddress(paths.socket);
  if (bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return failed("cannot bind " + paths.socket + ": " + std::strerror(errno));
  }
  // The folder is already closed to others; the socket is made owner-only
  // as well before anyone may connect, so a folder opened later stays safe.
  if (chmod(paths.socket.c_str(), 0600) != 0 || listen(socket.get(), kBacklog) != 0) {
    const std::string why = std::strerror(errno);
    unlink(paths.socket.c_str());
    return failed("cannot listen on " + paths.socket + ": " + why);
  }
  return {ControlClaim::Outcome::Listening,
          ControlListener(std::move(*lock), std::move(socket), paths.socket),
          {}};
}

ControlListener::~ControlListener() {
  // Still under the lock: a board starting now finds no socket and waits
  // for the lock instead.
  if (socket_) unlink(path_.c_str());
}

}  // namespace ravelko
