// The board's end of the control socket, claimed once per session.
//
// Two boards started at the same moment must not both listen, so the claim
// takes an exclusive flock on the socket's folder first and keeps it while
// the board runs; only the holder removes a socket left by a board that
// crashed, binds and listens. The kernel drops the lock with the process,
// however it ends, so a crashed board never blocks the next.
#pragma once

#include <optional>
#include <string>

#include "platform/file_lock.h"
#include "remote/control_paths.h"
#include "remote/owned_fd.h"

namespace ravelko {

struct ControlClaim;

class ControlListener {
 public:
  // Never blocks: the lock is tried once.
  // REQUIRES: prepareControlFolder(paths) succeeded.
  static ControlClaim claim(const ControlPaths& paths);

  ControlListener(ControlListener&&) noexcept = default;
  ControlListener& operator=(ControlListener&&) = delete;
  ~ControlListener();

  // The listening socket: non-blocking, close-on-exec.
  int fd() const { return socket_.get(); }

 private:
  ControlListener(FileLock lock, OwnedFd socket, std::string path)
      : lock_(std::move(lock)), socket_(std::move(socket)), path_(std::move(path)) {}

  FileLock lock_;
  OwnedFd socket_;
  std::string path_;
};

struct ControlClaim {
  enum class Outcome {
    Listening,  // this process holds the session's socket
    Taken,      // another board holds it (perhaps still starting)
    Failed,     // no socket can be had here; why says why
  };
  Outcome outcome;
  std::optional<ControlListener> listener;  // with Listening
  std::string why;                          // with Failed
};

}  // namespace ravelko
